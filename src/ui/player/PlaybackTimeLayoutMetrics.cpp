/*
 * Splits the row's width in the constructor, then derives the text sizes from the resulting panel
 * width. The times panel is measured first, the details get what is left after the gap, and the
 * title is capped by that remainder. The lower bounds keep the results usable at any width.
 */
#include "PlaybackTimeLayoutMetrics.h"

#include "PlayerFonts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

PlaybackTimeLayoutMetrics::PlaybackTimeLayoutMetrics(double availableWidth, double preferredTitleWidth)
{
    const double w = availableWidth;
    m_timesWidth = std::min(std::clamp(w - 186, 0.0, 460.0), std::max((w - 700) * 3 / 11 + 370, 260.0));
    m_detailsWidth = std::max(w - m_timesWidth - columnSpacing, 0.0);
    m_titleWidth = std::min(std::max(m_detailsWidth - titleIconAllowance, 40.0), std::max(preferredTitleWidth, 40.0));
    m_growth = std::clamp((m_timesWidth - 330) / 130, 0.0, 1.0);
}

double PlaybackTimeLayoutMetrics::labelWidth() const
{
    return std::clamp(m_timesWidth * 0.48, 120.0, 210.0);
}

double PlaybackTimeLayoutMetrics::labelSize() const
{
    return std::clamp(m_timesWidth * 0.0432, 10.8, 18.0);
}

double PlaybackTimeLayoutMetrics::valueSize() const
{
    // For W = 700 the panel is 370 and the growth about 0.31, so the room is about 155 and the
    // value size about 29.8, below the 40.7 that the width alone would give.
    const double room = m_timesWidth - 2 * horizontalPadding - valueTrailingPadding - labelWidth() - rowSpacing();
    const double byRoom = room <= 1 ? 20.0 : std::max(room / 5.2, 20.0);
    return std::min(byRoom, std::clamp(m_timesWidth * 0.11, 31.0, 50.5));
}

double PlaybackTimeLayoutMetrics::stableTitleWidth(const QString& name)
{
    const QFontMetricsF metrics(PlayerFonts::cueTitle());
    return std::clamp(std::ceil(metrics.horizontalAdvance(name)) + 2, 40.0, 260.0);
}

} // namespace quorvel::ui
