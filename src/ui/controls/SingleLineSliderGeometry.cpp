/*
 * Converts between slider values and horizontal positions. Drawing goes from a value through
 * fraction() to a distance along travel(); valueAt() goes back over the same travel(), so the
 * thumb and the pointer agree apart from snapping.
 */
#include "SingleLineSliderGeometry.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

// A reversed range collapses to its lower bound: 5 to 2 becomes 5 to 5. A step that is zero,
// negative or NaN becomes 1, since snapped() divides by it.
SingleLineSliderGeometry::SingleLineSliderGeometry(double lower, double upper, double step, double thumbDiameter)
    : m_lower(lower)
    , m_upper(std::max(lower, upper))
    , m_step(step > 0 ? step : 1)
    , m_thumbDiameter(std::max(0.0, thumbDiameter))
{
}

double SingleLineSliderGeometry::travel(double width) const
{
    // The minimum of 1 keeps valueAt() from dividing by zero when the slider is no wider than its
    // thumb.
    return std::max(width - m_thumbDiameter, 1.0);
}

double SingleLineSliderGeometry::fraction(double value) const
{
    const double span = m_upper - m_lower;
    // An empty range would divide by zero, and NaN would pass through the clamp into the
    // rectangles.
    if (!(span > 0) || std::isnan(value))
        return 0;
    return (std::clamp(value, m_lower, m_upper) - m_lower) / span;
}

QRectF SingleLineSliderGeometry::trackRect(double width) const
{
    const double half = m_thumbDiameter / 2;
    return QRectF(half, (height - trackThickness) / 2, std::max(width - m_thumbDiameter, 0.0), trackThickness);
}

QRectF SingleLineSliderGeometry::filledRect(double value, double width) const
{
    return QRectF(m_thumbDiameter / 2, (height - trackThickness) / 2,
                  std::max(fraction(value) * travel(width), 0.0), trackThickness);
}

QRectF SingleLineSliderGeometry::thumbRect(double value, double width) const
{
    return QRectF(fraction(value) * travel(width), (height - m_thumbDiameter) / 2, m_thumbDiameter, m_thumbDiameter);
}

double SingleLineSliderGeometry::snapped(double raw) const
{
    // Multiples count from zero, not from the lower bound: with a step of 2, a raw 3.4 gives 4
    // even if the range starts at 1.
    const double multiple = m_step * std::round(raw / m_step);
    // Keeps 0.1 × 3 from reading 0.30000000000000004 in the document.
    return std::round(multiple * 1e9) / 1e9;
}

double SingleLineSliderGeometry::valueAt(double x, double width) const
{
    const double t = travel(width);
    const double centre = std::clamp(x - m_thumbDiameter / 2, 0.0, t);
    // For 0 to 10, a thumb of 20 and a width of 220, x = 73 puts the centre at 53 of 200, so raw
    // is 2.65; a step of 0.5 snaps it to 2.5.
    const double raw = m_lower + centre / t * (m_upper - m_lower);
    // Clamped after snapping, which can leave the range: an upper bound of 11 with a step of 3
    // snaps to 12.
    return std::clamp(snapped(raw), m_lower, m_upper);
}

double SingleLineSliderGeometry::incremented(double value) const
{
    return std::min(m_upper, value + m_step);
}

double SingleLineSliderGeometry::decremented(double value) const
{
    return std::max(m_lower, value - m_step);
}

QString SingleLineSliderGeometry::accessibleValueText(double value, const QString& unit, const QLocale& locale)
{
    return locale.toString(value, 'f', 1) + unit;
}

} // namespace quorvel::ui
