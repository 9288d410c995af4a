#include "WaveformTimeScale.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

// Intervals switch from 30 seconds to a minute at six minutes (a duration that is not a number
// takes the minute).
double intervalFor(double duration)
{
    return duration < 360 ? 30.0 : 60.0;
}

} // namespace

QRectF WaveformTimeScale::Tick::mark() const
{
    return QRectF(position - tickMarkSize.width() / 2, 0, tickMarkSize.width(), tickMarkSize.height());
}

WaveformTimeScale::WaveformTimeScale(double duration, double width)
    : m_interval(intervalFor(duration))
{
    const double d = std::isfinite(duration) && duration > 0 ? duration : 0.0;
    const int g = int(std::min(std::floor(d / m_interval), double(maximumIntervals)));
    // The spacing that sets the label stride and box: the width shared out over the ticks. Past
    // 240 intervals the ticks stop at 240:00 and lie closer together than width / g, so there the
    // true distance between two ticks is taken, or labels a stride apart would overlap.
    const double spacing = g < 1 ? width : d / m_interval > maximumIntervals ? width * m_interval / d : width / g;
    const int stride = std::max(1, int(std::ceil(36 / std::max(spacing, 1.0))));
    const double box = std::clamp(stride * spacing, 18.0, 42.0);
    const double half = box / 2;
    const auto limited = [&](double position) { return std::clamp(position, half, std::max(half, width - half)); };

    const int lastLabelled = g - g % stride;
    const double lastLabelPosition = lastLabelled == 0 ? 0.0 : limited(width * lastLabelled * m_interval / d);

    m_ticks.reserve(g + 1);
    for (int i = 0; i <= g; ++i) {
        Tick tick;
        tick.time = i * m_interval;
        tick.position = i == 0 ? 0.0 : limited(width * tick.time / d);
        if (i % stride == 0) {
            const double p = tick.position;
            bool clear = false;
            if (i == 0)
                clear = lastLabelled == 0 || half + 4 <= lastLabelPosition - half;
            else if (i == lastLabelled)
                clear = box + 4 <= p - half;
            else
                clear = box + 4 <= p - half && p + half + 4 <= lastLabelPosition - half;
            if (clear) {
                const double centre = i == 0 ? half : p;
                tick.label = Label{labelText(tick.time),
                                   QRectF(centre - half, labelCentreY - labelHeight / 2, box, labelHeight), i == 0};
            }
        }
        m_ticks.append(tick);
    }
}

QString WaveformTimeScale::accessibilityLabel() const
{
    return m_interval < 60 ? QStringLiteral("波形の30秒間隔の時間目盛り") : QStringLiteral("波形の1分間隔の時間目盛り");
}

QString WaveformTimeScale::labelText(double seconds)
{
    const long long whole = std::llround(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace quorvel::ui
