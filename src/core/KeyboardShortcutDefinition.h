#pragma once

#include "Expected.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <cstdint>

namespace quorvel {

// One key binding. keyCode and modifiers decide which key press it answers to; key is its
// label. Equality and hashing nevertheless cover all three fields.
struct KeyboardShortcutDefinition {
    static inline const QString command = QStringLiteral("command");
    static inline const QString control = QStringLiteral("control");
    static inline const QString option = QStringLiteral("option");
    static inline const QString shift = QStringLiteral("shift");

    std::uint16_t keyCode = 0;
    QString key;
    QSet<QString> modifiers;

    KeyboardShortcutDefinition() = default;
    KeyboardShortcutDefinition(std::uint16_t keyCode, QString key, QSet<QString> modifiers);

    // The label: ⌃ ⌥ ⇧ ⌘ in that fixed order for the modifiers held, then the key.
    QString displayString() const;

    // JSON form: {"keyCode": n, "key": "...", "modifiers": [...]}; all three members required,
    // keyCode an integer 0...65535, duplicate modifiers collapse.
    QJsonObject toJson() const;
    static Expected<KeyboardShortcutDefinition, QString> fromJson(const QJsonValue& value);

    friend bool operator==(const KeyboardShortcutDefinition&, const KeyboardShortcutDefinition&) = default;
};

size_t qHash(const KeyboardShortcutDefinition& definition, size_t seed = 0);

// A binding table: an action's raw value to its binding.
using KeyboardShortcutBindingTable = QMap<QString, KeyboardShortcutDefinition>;

namespace KeyboardShortcutDefaults {
// The factory bindings of the nine actions; built once and shared.
const KeyboardShortcutBindingTable& factoryDefaults();
} // namespace KeyboardShortcutDefaults

} // namespace quorvel
