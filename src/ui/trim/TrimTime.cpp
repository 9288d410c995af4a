/*
 * Rounds times to hundredths of a second and writes them as hours, minutes and seconds.
 */
#include "TrimTime.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

double TrimTime::roundedToHundredths(double seconds)
{
    return std::round(seconds * 100.0) / 100.0;
}

QString trimHMSString(double seconds)
{
    const double x = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const long long whole = static_cast<long long>(std::floor(x));
    const long long hours = whole / 3600;
    const long long minutes = (whole % 3600) / 60;
    const double s = std::fmod(x, 60.0);
    const double nearest = std::round(s);
    // Within 5 ms of a whole second the two decimals would read .00, so they are left out:
    // 3665.003 becomes \"01:01:05\".
    if (std::abs(s - nearest) < 0.005)
        return QString::asprintf("%02lld:%02lld:%02d", hours, minutes, int(nearest));
    return QString::asprintf("%02lld:%02lld:%05.2f", hours, minutes, s);
}

} // namespace quorvel::ui
