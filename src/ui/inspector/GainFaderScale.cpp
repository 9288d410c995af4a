/*
 * Converts between decibels and heights on the track. Both directions share the same inset and
 * travel, so a pointer at the knob's centre chooses the value the knob shows.
 */
#include "GainFaderScale.h"

#include <algorithm>

namespace quorvel::ui {

namespace {
double travel(double height)
{
    // A height of 274 leaves 226; the minimum of 1 keeps value() from dividing by zero.
    return std::max(height - 2 * GainFaderScale::inset, 1.0);
}
} // namespace

double GainFaderScale::y(double value, double height)
{
    // −15 is a quarter of the way: 24 + 226 × 0.25 = 80.5.
    return inset + travel(height) * std::clamp(value / bottomDecibels, 0.0, 1.0);
}

double GainFaderScale::value(double y, double height)
{
    // Under a height of 48 the lower end would pass the upper one, which std::clamp does not
    // allow, hence the inner max.
    const double clamped = std::clamp(y, inset, std::max(height - inset, inset));
    const double result = bottomDecibels * (clamped - inset) / travel(height);
    // The top gives 0, not −0, so the field reads "0.0".
    return result == 0 ? 0.0 : result;
}

double GainFaderScale::tickY(int tick, double height)
{
    // Ticks span the full height without the inset, so tick 0 lies above the 0 dB position.
    return height * tick / (tickCount - 1);
}

const QList<GainFaderScale::Mark>& GainFaderScale::scaleValues()
{
    static const QList<Mark> marks{
        {QStringLiteral("0"), 0},     {QStringLiteral("5"), -5},   {QStringLiteral("10"), -10},
        {QStringLiteral("15"), -15},  {QStringLiteral("20"), -20}, {QStringLiteral("30"), -30},
        {QStringLiteral("40"), -40},  {QStringLiteral("60"), -60},
    };
    return marks;
}

} // namespace quorvel::ui
