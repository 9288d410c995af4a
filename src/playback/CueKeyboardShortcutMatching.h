#pragma once

#include "KeyboardShortcutActionID.h"
#include "KeyboardShortcutDefinition.h"

#include <QSet>
#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

namespace quorvel {

// The modifier names a binding stores for the flags held: Ctrl is "command", Meta is
// "control", Alt is "option", Shift is "shift". Keypad, group switch and any other flags are
// dropped.
QSet<QString> modifierNames(Qt::KeyboardModifiers flags);

// The action bound to a key press, or none. An auto-repeat never matches; otherwise the first
// action in declared order whose binding has this key code and exactly this modifier set wins.
// The binding's key label plays no part.
std::optional<KeyboardShortcutActionID> matchingCueKeyboardAction(std::uint16_t keyCode,
                                                                  const QSet<QString>& modifiers, bool isRepeat,
                                                                  const KeyboardShortcutBindingTable& shortcuts);

} // namespace quorvel
