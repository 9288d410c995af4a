/*
 * Maps a repeat mode to its title, icon and mark, and finds a title size for a given width. The
 * fitting measures the same title() that is shown, so a longer title shrinks sooner.
 */
#include "RepeatModeLabel.h"

#include "SystemFont.h"

#include <QFontMetricsF>

#include <algorithm>

namespace quorvel::ui {

RepeatModeLabel::RepeatModeLabel(RepeatMode mode)
    : m_mode(mode)
{
}

QString RepeatModeLabel::title() const
{
    switch (m_mode) {
    case RepeatMode::off:
        return QStringLiteral("リピートなし");
    case RepeatMode::one:
        return QStringLiteral("シングルリピート");
    case RepeatMode::all:
        return QStringLiteral("プレイリストリピート");
    }
    // Reached only by a value outside the cases above; leaving out a default label lets compilers
    // warn about an unhandled mode.
    return {};
}

QString RepeatModeLabel::iconName() const
{
    switch (m_mode) {
    case RepeatMode::off:
        return QStringLiteral("xmark");
    case RepeatMode::one:
        return QStringLiteral("repeat.1");
    case RepeatMode::all:
        return QStringLiteral("repeat");
    }
    return {};
}

double RepeatModeLabel::iconSize() const
{
    return m_mode == RepeatMode::off ? 21 : 22;
}

QString RepeatModeLabel::iconMark() const
{
    return m_mode == RepeatMode::all ? QStringLiteral("P") : QString();
}

double RepeatModeLabel::titleFontSizeFor(double width) const
{
    // Keeps the space positive when the label is narrower than the icon and gap, 40 together.
    const double available = std::max(width - iconFrame - spacing, 1.0);
    const double measured =
        QFontMetricsF(SystemFont::font(titleFontSize, QFont::Bold)).horizontalAdvance(title());
    if (measured <= available)
        return titleFontSize;
    // Takes text width as proportional to font size: 200 measured with 150 available gives 18 ×
    // 150 / 200 = 13.5. At the floor of 10.8 the title may still be wider than the space.
    return std::max(titleFontSize * 0.6, titleFontSize * available / measured);
}

} // namespace quorvel::ui
