/*
 * Turns a button's state into colours, outline width and scale. Pressed values apply only while
 * the button is enabled, so a disabled one keeps its resting outline and scale even if a press is
 * reported.
 */
#include "ImmediateOutlinedControlButtonStyle.h"

namespace quorvel::ui {

namespace {

// Opacity runs from 0 to 1 and is rounded to an alpha byte: 0.38 becomes 96.9 and then 97.
QColor white(double opacity) { return QColor(255, 255, 255, qRound(opacity * 255)); }
QColor black(double opacity) { return QColor(0, 0, 0, qRound(opacity * 255)); }

} // namespace

ImmediateOutlinedControlButtonStyle::ImmediateOutlinedControlButtonStyle(const QColor& color, bool usesNeutralAppearance,
                                                                         const Appearance& appearance)
    : m_color(color)
    , m_usesNeutralAppearance(usesNeutralAppearance)
    , m_appearance(appearance)
{
}

QColor ImmediateOutlinedControlButtonStyle::outlineColour() const
{
    if (m_usesNeutralAppearance)
        return m_appearance.isDark() ? white(0.38) : black(0.28);
    return m_color;
}

QColor ImmediateOutlinedControlButtonStyle::fillColour(const State& state) const
{
    // The order of the tests sets the priority: an enabled press hides the ignored flash, and the
    // flash hides the resting fill.
    if (isPressedAndEnabled(state))
        return m_appearance.isDark() ? white(0.27) : black(0.10);
    if (state.showsIgnored) {
        QColor red = m_appearance.red();
        red.setAlphaF(m_appearance.isDark() ? 0.45f : 0.35f);
        return red;
    }
    return m_appearance.isDark() ? white(0.15) : m_appearance.controlBackground();
}

double ImmediateOutlinedControlButtonStyle::outlineWidth(const State& state) const
{
    // Replaces both resting widths, so a neutral outline grows from 1 to 5 and a coloured one from
    // 3 to 5.
    if (isPressedAndEnabled(state))
        return 5;
    return m_usesNeutralAppearance ? 1 : 3;
}

double ImmediateOutlinedControlButtonStyle::scale(const State& state)
{
    return isPressedAndEnabled(state) ? 0.97 : 1.0;
}

QColor ImmediateOutlinedControlButtonStyle::labelColour() const
{
    return m_appearance.isDark() ? QColor(Qt::white) : m_appearance.primaryText();
}

} // namespace quorvel::ui
