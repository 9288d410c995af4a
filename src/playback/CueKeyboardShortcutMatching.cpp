/*
 * Turns the held Qt modifier flags into the set of names that bindings store, then searches the
 * binding table for an action whose key code and set both match.
 */
#include "CueKeyboardShortcutMatching.h"

namespace quorvel {

QSet<QString> modifierNames(Qt::KeyboardModifiers flags)
{
    QSet<QString> names;
    if (flags.testFlag(Qt::ControlModifier))
        names.insert(KeyboardShortcutDefinition::command);
    if (flags.testFlag(Qt::MetaModifier))
        names.insert(KeyboardShortcutDefinition::control);
    if (flags.testFlag(Qt::AltModifier))
        names.insert(KeyboardShortcutDefinition::option);
    if (flags.testFlag(Qt::ShiftModifier))
        names.insert(KeyboardShortcutDefinition::shift);
    return names;
}

std::optional<KeyboardShortcutActionID> matchingCueKeyboardAction(std::uint16_t keyCode,
                                                                  const QSet<QString>& modifiers, bool isRepeat,
                                                                  const KeyboardShortcutBindingTable& shortcuts)
{
    // Holding a key down must trigger its action once, not once per repeat.
    if (isRepeat)
        return std::nullopt;
    // The order of allCases() settles duplicates: when two actions share a binding, the earlier
    // one is returned.
    for (KeyboardShortcutActionID action : KeyboardShortcutActions::allCases()) {
        const auto binding = shortcuts.constFind(KeyboardShortcutActions::rawValue(action));
        // An action without an entry is skipped before its binding is read. Sets must be equal, so
        // holding an extra Shift prevents a match.
        if (binding != shortcuts.cend() && binding->keyCode == keyCode && binding->modifiers == modifiers)
            return action;
    }
    return std::nullopt;
}

} // namespace quorvel
