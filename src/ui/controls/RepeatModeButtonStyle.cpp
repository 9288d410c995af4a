/*
 * Derives every visual property from the State passed to each call; only colours that depend on
 * the theme also consult the Appearance held since construction. Selection decides the body and
 * outline first, while scale and label opacity follow either kind of press.
 */
#include "RepeatModeButtonStyle.h"

namespace quorvel::ui {

namespace {

QColor grey(double whiteLevel)
{
    // Rounds to the nearest of 256 levels: 0.92 × 255 = 234.6 gives 235.
    const int level = qRound(whiteLevel * 255);
    return QColor(level, level, level);
}

bool looksPressed(const RepeatModeButtonStyle::State& state)
{
    return state.isPressed || state.isExternallyPressed;
}

} // namespace

RepeatModeButtonStyle::RepeatModeButtonStyle(const Appearance& appearance)
    : m_appearance(appearance)
{
}

QColor RepeatModeButtonStyle::labelColour(const State& state) const
{
    return state.isSelected || state.usesWhiteForeground ? QColor(Qt::white) : m_appearance.primaryText();
}

double RepeatModeButtonStyle::labelOpacity(const State& state)
{
    // Disabled wins over pressed: a disabled button held down stays at 0.4, not 0.72.
    if (!state.isEnabled)
        return 0.4;
    return looksPressed(state) ? 0.72 : 1.0;
}

double RepeatModeButtonStyle::scale(const State& state)
{
    return looksPressed(state) ? 0.97 : 1.0;
}

QColor RepeatModeButtonStyle::background(const State& state) const
{
    // Tested before the press, so a selected button keeps its blue while held down.
    if (state.isSelected)
        return QColor(0x1E, 0x88, 0xE5);
    if (state.isPressed)
        return grey(m_appearance.isDark() ? 0.3 : 0.78);
    return grey(m_appearance.isDark() ? 0.17 : 0.92);
}

QColor RepeatModeButtonStyle::outlineColour(const State& state) const
{
    if (state.isSelected)
        return QColor(255, 255, 255, qRound(0.7 * 255));
    return grey(m_appearance.isDark() ? 0.34 : 0.76);
}

double RepeatModeButtonStyle::outlineWidth(const State& state)
{
    return state.isSelected ? 2 : 1;
}

} // namespace quorvel::ui
