/*
 * Keeps the old and new text with the start time and derives each moment of the roll from the time
 * passed in, so it needs no timer. m_hasChange stays set after the first change; elapsed time
 * alone ends a roll.
 */
#include "RollingDigitTransition.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

RollingDigitTransition::RollingDigitTransition(const QString& text)
    : m_text(text)
    , m_previousText(text)
{
}

void RollingDigitTransition::change(const QString& text, double now)
{
    if (text == m_text)
        return;
    m_previousText = m_text;
    m_text = text;
    m_startTime = now;
    m_hasChange = true;
    m_rollingPositions.clear();
    m_rollsWholeText = m_previousText.size() != m_text.size();
    if (m_rollsWholeText)
        return;
    for (qsizetype index = 0; index < m_text.size(); ++index) {
        if (m_text[index] != m_previousText[index])
            m_rollingPositions.push_back(index);
    }
}

bool RollingDigitTransition::isRolling(double now) const
{
    return m_hasChange && std::isfinite(now) && now < m_startTime + duration;
}

double RollingDigitTransition::progress(double now) const
{
    // Covers rest, a finished roll and a time that is not finite: the new text then stands fully
    // shown.
    if (!isRolling(now))
        return 1;
    const double linear = std::clamp((now - m_startTime) / duration, 0.0, 1.0);
    // Smoothstep: a quarter of the way through, 0.25 gives 0.0625 * 2.5, about 0.16.
    return linear * linear * (3 - 2 * linear);
}

RollingDigitTransition::Layer RollingDigitTransition::outgoing(double now) const
{
    const double p = progress(now);
    return {-p, 1 - p};
}

RollingDigitTransition::Layer RollingDigitTransition::incoming(double now) const
{
    const double p = progress(now);
    return {1 - p, p};
}

} // namespace quorvel::ui
