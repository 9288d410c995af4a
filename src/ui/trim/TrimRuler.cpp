#include "TrimRuler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel::ui {

namespace {

int decimalDigits(long long value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

TrimRuler::TrimRuler(double duration, double width)
    : m_duration(duration)
    , m_width(width)
    , m_interval(adaptiveTrimRulerInterval(duration, width))
    , m_labelSpacing(trimRulerLabelSpacing(duration))
{
}

double TrimRuler::trimRulerLabelSpacing(double duration)
{
    const long long s = std::isfinite(duration) && duration > 0 ? std::llround(duration) : 0;
    int characters = 0;
    if (s < 60)
        characters = decimalDigits(s) + 1;
    else if (s < 3600)
        characters = decimalDigits(s / 60) + 3;
    else
        characters = decimalDigits(s / 3600) + 6;
    return std::max(characters * 6.4 + 8, 34.0);
}

double TrimRuler::adaptiveTrimRulerInterval(double duration, double width)
{
    if (!(duration > 0) || !(width > 0))
        return 1;
    static constexpr std::array<double, 19> candidates{0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,    2,    5,   10,
                                                       15,   20,   30,   60,  120, 300, 600, 1800, 3600};
    const double needed = duration * trimRulerLabelSpacing(duration) / width;
    for (double candidate : candidates)
        if (candidate >= needed)
            return candidate;
    return 3600;
}

QString TrimRuler::trimRulerTimeString(double time, double interval)
{
    const double t = std::isfinite(time) && time > 0 ? time : 0.0;
    if (interval >= 1) {
        const long long s = std::llround(t);
        if (s < 3600)
            return QString::asprintf("%lld:%02lld", s / 60, s % 60);
        return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    }
    const long long minutes = static_cast<long long>(std::floor(t / 60));
    return QString::asprintf("%lld:%05.2f", minutes, t - double(minutes) * 60);
}

bool TrimRuler::shouldShowRegularRulerLabel(double time) const
{
    if (m_duration <= 0 || time <= 0 || time >= m_duration)
        return true;
    const double x = m_width * time / m_duration;
    return x - 24 >= m_labelSpacing && (m_width - 30) - x >= m_labelSpacing;
}

QList<TrimRuler::Tick> TrimRuler::ticks() const
{
    QList<Tick> ticks;
    if (!(m_duration > 0) || !(m_width > 0))
        return ticks;
    const long long count = static_cast<long long>(std::floor(m_duration / m_interval + 1e-9));
    ticks.reserve(count + 1);
    for (long long j = 0; j <= count; ++j) {
        const double time = double(j) * m_interval;
        Tick tick;
        tick.time = time;
        tick.x = m_width * std::clamp(time / m_duration, 0.0, 1.0);
        if (shouldShowRegularRulerLabel(time))
            tick.label = trimRulerTimeString(time, m_interval);
        ticks.append(tick);
    }
    return ticks;
}

} // namespace quorvel::ui
