#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace quorvel::ui {

// The scale of a view laid out for a design height: s = height / design height, never above 1
// (a view never grows beyond its design size) and never below 0.01. Content is laid out in a frame
// of width / s by the design height and drawn at s from the top-left corner.
class DesignScale {
public:
    static constexpr double minimumScale = 0.01;

    DesignScale() = default;
    DesignScale(const QSizeF& available, double designHeight);

    double factor() const { return m_factor; }
    // The frame the content is laid out in, in design units.
    QSizeF designSize() const { return m_designSize; }

    QRect toWidget(const QRectF& designRect) const;
    QPointF toDesign(const QPointF& widgetPoint) const;
    int scaledPixelSize(double designPixelSize) const;

private:
    double m_factor = 1.0;
    QSizeF m_designSize;
};

} // namespace quorvel::ui
