#pragma once

#include "Appearance.h"

#include <QColor>
#include <QPointF>

namespace quorvel::ui {

// The look of a large transport button in one state: outline, fill and scale, the colour of its
// label and the placement of its shortcut badge.
class ImmediateOutlinedControlButtonStyle {
public:
    struct State {
        bool isPressedByPointer = false;
        bool isExternallyPressed = false;
        bool isEnabled = true;
        // The flash of a command the GO guard ignored: the button does not look pressed but
        // fills with red for the moment of the flash.
        bool showsIgnored = false;
    };

    ImmediateOutlinedControlButtonStyle(const QColor& color, bool usesNeutralAppearance, const Appearance& appearance);

    // Drawn pressed: by the pointer or by the keyboard's flash.
    static bool isPressed(const State& state) { return state.isPressedByPointer || state.isExternallyPressed; }

    QColor outlineColour() const;
    QColor fillColour(const State& state) const;
    double outlineWidth(const State& state) const;
    static double scale(const State& state);
    QColor labelColour() const;

    // The shortcut badge: its bold font size, and the distance of its text from the right and
    // bottom edges.
    static double badgeFontSize(bool emphasized) { return emphasized ? 15 : 12; }
    static QPointF badgeInset(bool emphasized) { return emphasized ? QPointF(10, 7) : QPointF(8, 5); }

private:
    static bool isPressedAndEnabled(const State& state) { return isPressed(state) && state.isEnabled; }

    QColor m_color;
    bool m_usesNeutralAppearance;
    Appearance m_appearance;
};

} // namespace quorvel::ui
