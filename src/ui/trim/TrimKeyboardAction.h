#pragma once

#include <cstdint>

namespace quorvel::ui {

// What a key does in the trim editor.
enum class TrimKeyboardAction { none, space, returnKey, zoomIn, zoomOut };

// Space (49) plays or pauses the preview, Return (36) or keypad Enter (76) goes back to START,
// T (17) and R (15) zoom in and out and alone keep acting while held. Nothing acts with Shift,
// Control, Option or Command held.
TrimKeyboardAction trimKeyboardAction(std::uint16_t keyCode, bool hasImportantModifiers, bool isRepeat);

} // namespace quorvel::ui
