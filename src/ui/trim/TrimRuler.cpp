/*
 * Chooses a tick interval for a duration and width, then lists the ticks with their label texts
 * and places. The interval comes first, because the room a label needs depends on whether it shows
 * hundredths, and that room then decides which inner ticks carry a label. Measuring goes through
 * labelFont(), so the functions need a running GUI application.
 */
#include "TrimRuler.h"

#include "SystemFont.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel::ui {

namespace {

// The digit that is widest in the label font: a label's digits change from tick to tick, its
// shape (how many digits, where the separators are) does not.
QChar widestDigit(const QFontMetricsF& metrics)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    return widest;
}

} // namespace

// m_labelSpacing is computed from m_interval, so the header must keep declaring m_interval before
// it.
TrimRuler::TrimRuler(double duration, double width)
    : m_duration(duration)
    , m_width(width)
    , m_interval(adaptiveTrimRulerInterval(duration, width))
    , m_labelSpacing(trimRulerLabelSpacing(duration, m_interval))
{
}

QFont TrimRuler::labelFont()
{
    return SystemFont::font(11, QFont::DemiBold);
}

double TrimRuler::labelWidth(const QString& text)
{
    return labelWidth(QFontMetricsF(labelFont()), text);
}

double TrimRuler::labelWidth(const QFontMetricsF& metrics, const QString& text)
{
    return metrics.horizontalAdvance(text) + 2;
}

double TrimRuler::trimRulerLabelSpacing(double duration, double interval)
{
    // No tick lies past the file's end, and a later time never has fewer digits: the duration's
    // label is as long as any label drawn.
    const QFontMetricsF metrics(labelFont());
    // The digits are swapped for the widest one and the separators stay, so a duration of 75 at an
    // interval of 10 is measured as \"1:15\" with three widest digits.
    QString longest = trimRulerTimeString(duration, interval);
    const QChar digit = widestDigit(metrics);
    for (QChar& character : longest)
        if (character.isDigit())
            character = digit;
    return std::max(labelWidth(metrics, longest) + labelGap, minimumLabelSpacing);
}

double TrimRuler::adaptiveTrimRulerInterval(double duration, double width)
{
    // Written as negated comparisons so that NaN also ends here, before the division by the width.
    if (!(duration > 0) || !(width > 0))
        return 1;
    // Must stay in ascending order, since the first candidate that fits is returned.
    static constexpr std::array<double, 19> candidates{0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,    2,    5,   10,
                                                       15,   20,   30,   60,  120, 300, 600, 1800, 3600};
    // This is candidate * width / duration >= spacing, rearranged. For 600 seconds over 800 points
    // and a spacing of 40 the interval must be at least 30, so 20 fails and 30 is returned. The
    // spacing is measured anew per candidate because the label format changes at one second.
    for (double candidate : candidates)
        if (candidate >= duration * trimRulerLabelSpacing(duration, candidate) / width)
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
    // Below a second there is no hours part and the minutes run on: 3725.5 becomes \"62:05.50\".
    const long long minutes = static_cast<long long>(std::floor(t / 60));
    return QString::asprintf("%lld:%05.2f", minutes, t - double(minutes) * 60);
}

bool TrimRuler::shouldShowRegularRulerLabel(double time) const
{
    // The ticks at both ends keep their labels whatever the spacing.
    if (m_duration <= 0 || time <= 0 || time >= m_duration)
        return true;
    const double x = m_width * time / m_duration;
    // With a width of 800 and a spacing of 40, inner labels are shown from x = 64 to x = 730.
    return x - 24 >= m_labelSpacing && (m_width - 30) - x >= m_labelSpacing;
}

QList<TrimRuler::Tick> TrimRuler::ticks() const
{
    QList<Tick> ticks;
    if (!(m_duration > 0) || !(m_width > 0))
        return ticks;
    // The small addend makes up for division error: 0.3 / 0.1 comes out just under 3, and a plain
    // floor would lose the last tick.
    const long long count = static_cast<long long>(std::floor(m_duration / m_interval + 1e-9));
    ticks.reserve(count + 1);
    const QFontMetricsF metrics(labelFont());
    for (long long j = 0; j <= count; ++j) {
        // Multiplying instead of adding up keeps rounding errors from growing along the ruler.
        const double time = double(j) * m_interval;
        Tick tick;
        tick.time = time;
        // A last tick may land a hair past the duration, as 3 * 0.1 does for 0.3; the clamp holds
        // it at the right edge.
        tick.x = m_width * std::clamp(time / m_duration, 0.0, 1.0);
        if (shouldShowRegularRulerLabel(time)) {
            tick.label = trimRulerTimeString(time, m_interval);
            tick.labelWidth = labelWidth(metrics, tick.label);
            // Centred under its tick, but never past either end of the ruler.
            tick.labelLeft = std::clamp(tick.x - tick.labelWidth / 2, 0.0, std::max(m_width - tick.labelWidth, 0.0));
        }
        ticks.append(tick);
    }
    return ticks;
}

} // namespace quorvel::ui
