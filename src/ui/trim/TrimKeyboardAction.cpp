/*
 * Maps a key code to a trim action with no state of its own, so the result depends only on the
 * three arguments.
 */
#include "TrimKeyboardAction.h"

namespace quorvel::ui {

namespace {
constexpr std::uint16_t spaceKey = 49;
constexpr std::uint16_t returnKey = 36;
constexpr std::uint16_t keypadEnterKey = 76;
constexpr std::uint16_t tKey = 17;
constexpr std::uint16_t rKey = 15;
} // namespace

TrimKeyboardAction trimKeyboardAction(std::uint16_t keyCode, bool hasImportantModifiers, bool isRepeat)
{
    // Tested before the key, so a combination such as Shift with T does not zoom.
    if (hasImportantModifiers)
        return TrimKeyboardAction::none;
    switch (keyCode) {
    case tKey:
        return TrimKeyboardAction::zoomIn;
    case rKey:
        return TrimKeyboardAction::zoomOut;
    case spaceKey:
        // Auto-repeat is dropped here, otherwise holding Space would toggle the preview again and
        // again.
        return isRepeat ? TrimKeyboardAction::none : TrimKeyboardAction::space;
    case returnKey:
    case keypadEnterKey:
        return isRepeat ? TrimKeyboardAction::none : TrimKeyboardAction::returnKey;
    default:
        return TrimKeyboardAction::none;
    }
}

} // namespace quorvel::ui
