/*
 * Keeps a working table of bindings keyed by each action's raw string and lets a key in only after
 * two checks. assign() tests the reserved keys first, then the other actions, and writes last, so
 * a refusal changes nothing. Nothing is stored outside the object.
 */
#include "KeyboardShortcutDraft.h"

namespace quorvel::ui {

KeyboardShortcutDraft::KeyboardShortcutDraft()
    : m_bindings(KeyboardShortcutDefaults::factoryDefaults())
{
}

KeyboardShortcutDefinition KeyboardShortcutDraft::binding(KeyboardShortcutActionID action) const
{
    const QString key = KeyboardShortcutActions::rawValue(action);
    const auto found = m_bindings.constFind(key);
    return found != m_bindings.constEnd() ? *found : KeyboardShortcutDefaults::factoryDefaults().value(key);
}

std::optional<QString> KeyboardShortcutDraft::assign(KeyboardShortcutActionID action,
                                                     const KeyboardShortcutDefinition& definition)
{
    if (isReserved(definition))
        return reservedKeyMessage;
    for (const KeyboardShortcutActionID other : KeyboardShortcutActions::allCases()) {
        // The action's own entry is skipped, so giving it the key it already has succeeds.
        if (other == action)
            continue;
        const auto found = m_bindings.constFind(KeyboardShortcutActions::rawValue(other));
        if (found != m_bindings.constEnd() && *found == definition)
            return duplicateMessage(other);
    }
    m_bindings.insert(KeyboardShortcutActions::rawValue(action), definition);
    return std::nullopt;
}

void KeyboardShortcutDraft::resetToFactoryDefaults()
{
    m_bindings = KeyboardShortcutDefaults::factoryDefaults();
}

bool KeyboardShortcutDraft::isReserved(const KeyboardShortcutDefinition& definition)
{
    // The keys of the application's own menu commands: quit, close, save, new project, open,
    // import, new playlist, undo, clock.
    static const QString reservedKeys = QStringLiteral("qwsnoipzt");
    const QString key = definition.key.toLower();
    // The length test is needed because contains() looks for a substring: an empty key or "no"
    // would match as well. Command with "Q" becomes "q" and is reserved; "Q" without command is
    // not.
    return definition.modifiers.contains(KeyboardShortcutDefinition::command) && key.size() == 1
        && reservedKeys.contains(key);
}

QString KeyboardShortcutDraft::duplicateMessage(KeyboardShortcutActionID holder)
{
    return QStringLiteral("このキーは「") + KeyboardShortcutActions::title(holder) + QStringLiteral("」で使用されています。");
}

} // namespace quorvel::ui
