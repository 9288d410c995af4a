/*
 * Converts between pointer positions and cue times and moves the markers within their limits.
 * Pointer positions go through timeOfX, so a drag is rounded to hundredths of a second before its
 * limits apply. Both conversions answer 0 while there is no duration.
 */
#include "TrimWaveformMarkers.h"

#include "TrimTime.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

double TrimWaveformMarkers::xOfTime(double time, double width) const
{
    if (!(duration > 0))
        return 0;
    return width * std::clamp(time / duration, 0.0, 1.0);
}

double TrimWaveformMarkers::timeOfX(double x, double width) const
{
    if (!(duration > 0) || !(width > 0))
        return 0;
    return TrimTime::roundedToHundredths(std::clamp(x / width, 0.0, 1.0) * duration);
}

double TrimWaveformMarkers::previewDisplayTime() const
{
    const double time = previewCurrentTime.value_or(previewPosition);
    // The upper bound is raised to trimStart because std::clamp needs its bounds in order, even
    // while trimEnd is below trimStart.
    return std::clamp(time, trimStart, std::max(trimStart, trimEnd));
}

TrimMarker TrimWaveformMarkers::nearestMarker(double x, double width) const
{
    const double t = timeOfX(x, width);
    return std::abs(t - trimStart) <= std::abs(t - trimEnd) ? TrimMarker::inPoint : TrimMarker::outPoint;
}

void TrimWaveformMarkers::updateMarker(TrimMarker marker, double x, double width)
{
    const double t = timeOfX(x, width);
    switch (marker) {
    case TrimMarker::outPoint:
        // With START at 5.00, a drag to 4.20 leaves END at 5.01; the duration caps it last.
        trimEnd = std::min(duration, std::max(t, TrimTime::roundedToHundredths(trimStart + TrimTime::minimumKeptLength)));
        break;
    case TrimMarker::inPoint:
        trimStart = std::min(std::max(t, 0.0), std::max(TrimTime::roundedToHundredths(trimEnd - TrimTime::minimumKeptLength), 0.0));
        break;
    }
}

double TrimWaveformMarkers::clampedPreviewTime(double x, double width) const
{
    const double latest = std::max(trimStart, TrimTime::roundedToHundredths(trimEnd - TrimTime::minimumKeptLength));
    return std::min(latest, std::max(trimStart, timeOfX(x, width)));
}

} // namespace quorvel::ui
