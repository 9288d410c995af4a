#pragma once

#include "KeyboardShortcutActionID.h"
#include "KeyboardShortcutDefinition.h"

#include <QString>

#include <optional>

namespace quorvel::ui {

// The key bindings being edited in the settings window, before they are saved. A new key is
// refused when it is one of the application's own menu commands or already bound to another
// action of the draft.
class KeyboardShortcutDraft {
public:
    static inline const QString reservedKeyMessage = QStringLiteral("このキーは重要な操作で使用されています。");

    KeyboardShortcutDraft();

    const KeyboardShortcutBindingTable& bindings() const { return m_bindings; }
    void setBindings(const KeyboardShortcutBindingTable& bindings) { m_bindings = bindings; }
    // The draft's binding of the action, or its factory binding when the draft has none.
    KeyboardShortcutDefinition binding(KeyboardShortcutActionID action) const;

    // Binds the key to the action, or leaves the draft as it was and says why not.
    std::optional<QString> assign(KeyboardShortcutActionID action, const KeyboardShortcutDefinition& definition);
    void resetToFactoryDefaults();

    // Ctrl (the "command" modifier) with Q, W, S, N, O, I, P, Z or T, whatever else is held.
    static bool isReserved(const KeyboardShortcutDefinition& definition);
    static QString duplicateMessage(KeyboardShortcutActionID holder);

private:
    KeyboardShortcutBindingTable m_bindings;
};

} // namespace quorvel::ui
