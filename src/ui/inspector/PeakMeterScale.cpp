/*
 * Turns a level into what the meter shows: first a position on the mark scale, then the lit
 * segments and their colours, by comparing it with each segment's own position.
 */
#include "PeakMeterScale.h"

#include <cmath>

namespace quorvel::ui {

double PeakMeterScale::dm3MeterPosition(double level)
{
    constexpr int n = markCount;
    // Past 1 on purpose: segment 35 sits at 35 / 35 = 1, so a position of 1 would still light it.
    if (level <= dm3MeterScale[n - 1])
        return 1.01;
    if (level >= dm3MeterScale[0])
        return 0;
    for (int k = 0; k + 1 < n; ++k) {
        const double upper = dm3MeterScale[k];
        const double lower = dm3MeterScale[k + 1];
        // Linear between two marks: −21 lies halfway from −18 to −24, so k = 6 gives (6 + 0.5) /
        // 11 = 0.591.
        if (upper >= level && level >= lower)
            return (k + (upper - level) / (upper - lower)) / (n - 1);
    }
    return 1.01;  // not reached: NaN only
}

bool PeakMeterScale::isSegmentLit(int segment, double level)
{
    return dm3MeterPosition(level) <= double(segment) / (segmentCount - 1);
}

PeakMeterScale::SegmentState PeakMeterScale::segmentColour(int segment)
{
    // The limits are 2 / 11 = 0.182 and 6.333 / 11 = 0.576: segments 0 to 6 are red, 7 to 20
    // yellow, 21 to 35 green.
    static const double redLimit = dm3MeterPosition(-6);
    static const double yellowLimit = dm3MeterPosition(-20);
    const double position = double(segment) / (segmentCount - 1);
    if (position <= redLimit)
        return SegmentState::red;
    if (position <= yellowLimit)
        return SegmentState::yellow;
    return SegmentState::green;
}

PeakMeterScale::SegmentState PeakMeterScale::segmentState(int segment, double level)
{
    return isSegmentLit(segment, level) ? segmentColour(segment) : SegmentState::unlit;
}

bool PeakMeterScale::isClipping(double level)
{
    return level >= 0;
}

QString PeakMeterScale::levelText(double level)
{
    if (level <= silence)
        return QStringLiteral("−∞ dBFS");
    return QString::asprintf("%.1f dBFS", level);
}

QRectF PeakMeterScale::segmentRect(int segment, const QSizeF& bar)
{
    // Two margins of 3 and 35 gaps of 2 come off first: a bar 292 high leaves 216, which is 6 per
    // segment.
    const double height = (bar.height() - 6 - 70) / segmentCount;
    return QRectF(3, 3 + segment * (height + 2), bar.width() - 6, height);
}

double PeakMeterScale::markY(int mark, double scaleHeight)
{
    return scaleHeight * mark / (markCount - 1);
}

QString PeakMeterScale::markLabel(int mark)
{
    return QString::number(int(std::lround(std::abs(dm3MeterScale[mark]))));
}

} // namespace quorvel::ui
