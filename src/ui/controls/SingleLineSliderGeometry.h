#pragma once

#include <QLocale>
#include <QRectF>
#include <QString>

namespace quorvel::ui {

// The arithmetic of a SingleLineSlider: where its parts are drawn for a value, which value a
// pointer position picks, how the value is adjusted by assistive technology and read out.
// Positions are in design units of a slider `width` wide and `height` high.
class SingleLineSliderGeometry {
public:
    static constexpr double height = 22;
    static constexpr double trackThickness = 4;

    SingleLineSliderGeometry(double lower, double upper, double step, double thumbDiameter);

    double lower() const { return m_lower; }
    double upper() const { return m_upper; }
    double step() const { return m_step; }
    double thumbDiameter() const { return m_thumbDiameter; }

    // How far the thumb's leading edge travels: at least 1.
    double travel(double width) const;
    // The part of the range a value fills, 0...1; a value outside the range shows at the nearer end.
    double fraction(double value) const;

    QRectF trackRect(double width) const;
    QRectF filledRect(double value, double width) const;
    QRectF thumbRect(double value, double width) const;

    // The value a press or drag at horizontal position x sets: the thumb's centre follows the
    // pointer, the value snaps to a whole multiple of the step and stays in the range.
    double valueAt(double x, double width) const;
    // A value rounded to a whole multiple of the step, halves away from zero.
    double snapped(double raw) const;

    // Adjustment by assistive technology: one step, kept in the range, not snapped.
    double incremented(double value) const;
    double decremented(double value) const;
    // The value read out: one fractional digit in the locale, the unit directly after it.
    static QString accessibleValueText(double value, const QString& unit, const QLocale& locale = QLocale());

private:
    double m_lower;
    double m_upper;
    double m_step;
    double m_thumbDiameter;
};

} // namespace quorvel::ui
