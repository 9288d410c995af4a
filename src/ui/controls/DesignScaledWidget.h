#pragma once

#include <QWidget>

class QPainter;

namespace quorvel::ui {

// A control that paints itself in design units. Its container gives it its scale; it paints with
// the painter scaled by it, so text and shapes stay sharp at any size and a pointer position maps
// back to the design point drawn under it.
class DesignScaledWidget : public QWidget {
    Q_OBJECT

public:
    explicit DesignScaledWidget(QWidget* parent = nullptr);

    double designScale() const { return m_designScale; }
    void setDesignScale(double scale);
    // The widget's own size in design units.
    QSizeF designSize() const;
    QPointF toDesign(const QPointF& widgetPoint) const { return widgetPoint / m_designScale; }
    // The height this control needs in design units when given the design width; 0 when it takes
    // whatever its container gives it.
    virtual double designHeightForWidth(double designWidth) const;

protected:
    // Paint in design units: the painter is already scaled.
    virtual void paintDesign(QPainter& painter) = 0;
    // Called when the scale changes, before the repaint it causes.
    virtual void designScaleChanged() {}
    void paintEvent(QPaintEvent* event) override;

private:
    double m_designScale = 1.0;
};

} // namespace quorvel::ui
