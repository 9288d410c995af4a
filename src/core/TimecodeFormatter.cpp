#include "TimecodeFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvel::TimecodeFormatter {

namespace {

// 2^63: the first double that no longer fits into a signed 64-bit integer.
constexpr double wholeSecondsLimit = 9223372036854775808.0;

// Whole seconds truncated towards zero; a negative input counts as 0. Inputs beyond the
// 64-bit range, which no playback time reaches, are clamped instead of overflowing.
std::int64_t wholeSeconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    if (seconds >= wholeSecondsLimit)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(seconds);
}

QString twoDigits(std::int64_t value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString string(double seconds, bool milliseconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("00:00");
    const std::int64_t whole = wholeSeconds(seconds);
    const QString minutesAndSeconds = twoDigits(whole / 60) + QLatin1Char(':') + twoDigits(whole % 60);
    if (!milliseconds)
        return minutesAndSeconds;

    // Fractional part × 1000, truncated; 0 for negative and clamped inputs.
    const double fraction = seconds > 0 && seconds < wholeSecondsLimit ? seconds - std::trunc(seconds) : 0.0;
    const int millis = std::min(static_cast<int>(fraction * 1000), 999);
    return minutesAndSeconds + QLatin1Char('.') + QStringLiteral("%1").arg(millis, 3, 10, QLatin1Char('0'));
}

QString hmsString(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("00:00:00");
    const std::int64_t whole = wholeSeconds(seconds);
    return twoDigits(whole / 3600) + QLatin1Char(':') + twoDigits(whole % 3600 / 60) + QLatin1Char(':')
        + twoDigits(whole % 60);
}

} // namespace quorvel::TimecodeFormatter
