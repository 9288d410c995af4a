/*
 * Derives one factor from the available height and converts rectangles, points and font sizes with
 * it.
 */
#include "DesignScale.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

// The factor is initialised first because the design width divides by it. 300 x 400 at design
// height 800 gives factor 0.5 and a design size of 600 x 800. Without a positive design height the
// factor is 1.
DesignScale::DesignScale(const QSizeF& available, double designHeight)
    : m_factor(designHeight > 0 ? std::clamp(available.height() / designHeight, minimumScale, 1.0) : 1.0)
    , m_designSize(available.width() / m_factor, designHeight > 0 ? designHeight : available.height())
{
}

QRect DesignScale::toWidget(const QRectF& designRect) const
{
    // Edges are rounded, not the size, so neighbours that touch in design units still touch.
    const int left = int(std::lround(designRect.left() * m_factor));
    const int top = int(std::lround(designRect.top() * m_factor));
    const int right = int(std::lround(designRect.right() * m_factor));
    const int bottom = int(std::lround(designRect.bottom() * m_factor));
    // QRect's corner constructor includes the bottom-right pixel, hence the - 1.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QPointF DesignScale::toDesign(const QPointF& widgetPoint) const
{
    return widgetPoint / m_factor;
}

int DesignScale::scaledPixelSize(double designPixelSize) const
{
    // QFont does not accept a pixel size of 0.
    return std::max(1, int(std::lround(designPixelSize * m_factor)));
}

} // namespace quorvel::ui
