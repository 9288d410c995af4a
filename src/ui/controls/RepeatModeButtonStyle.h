#pragma once

#include "Appearance.h"

#include <QColor>

namespace quorvel::ui {

// The look of a repeat mode button in one state: a blue body with a light outline when its mode is
// the current one, a grey body otherwise, darker while pressed.
class RepeatModeButtonStyle {
public:
    struct State {
        bool isSelected = false;
        bool isPressed = false;
        bool isExternallyPressed = false;
        bool usesWhiteForeground = false;
        bool isEnabled = true;
    };

    static constexpr double cornerRadius = 8;
    static constexpr double minimumHeight = 54;

    explicit RepeatModeButtonStyle(const Appearance& appearance);

    QColor labelColour(const State& state) const;
    static double labelOpacity(const State& state);
    static double scale(const State& state);
    QColor background(const State& state) const;
    QColor outlineColour(const State& state) const;
    static double outlineWidth(const State& state);

private:
    Appearance m_appearance;
};

} // namespace quorvel::ui
