/*
 * Keeps one table of key bindings in memory, filled at construction from the factory defaults and,
 * if they decode, the stored ones. Changing the table and storing it are separate steps:
 * setGlobalBindings() announces a change, and persist() writes whatever the table holds then.
 */
#include "KeyboardShortcutPreferences.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSettings>

#include <optional>

namespace quorvel {

namespace {

// The whole table, or none when the data is not a JSON object or any member is not a valid
// binding (whatever its name).
std::optional<KeyboardShortcutBindingTable> decodeBindings(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    KeyboardShortcutBindingTable bindings;
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        auto definition = KeyboardShortcutDefinition::fromJson(member.value());
        if (!definition)
            return std::nullopt;
        // Names that belong to no action are still accepted here; complete() drops them
        // afterwards.
        bindings.insert(member.key(), std::move(definition).value());
    }
    return bindings;
}

} // namespace

KeyboardShortcutPreferences::KeyboardShortcutPreferences(QSettings* defaults, QObject* parent)
    : QObject(parent)
    , m_globalBindings(KeyboardShortcutDefaults::factoryDefaults())
    , m_defaults(defaults)
{
    const QVariant stored = m_defaults->value(storageKey);
    // Nothing stored yet, so the factory table set in the initializer list stays.
    if (!stored.isValid())
        return;
    // Assigned directly, so loading emits no signal. An action missing from older data keeps its
    // factory binding.
    if (const std::optional<KeyboardShortcutBindingTable> decoded = decodeBindings(stored.toByteArray()))
        m_globalBindings = complete(*decoded, KeyboardShortcutDefaults::factoryDefaults());
}

void KeyboardShortcutPreferences::setGlobalBindings(const KeyboardShortcutBindingTable& bindings)
{
    // An equal table emits nothing, which also stops a loop between two sides that update each
    // other.
    if (bindings == m_globalBindings)
        return;
    // Assigned before the signal, so receivers that read the table see the new one.
    m_globalBindings = bindings;
    emit globalBindingsChanged();
}

void KeyboardShortcutPreferences::persist()
{
    QJsonObject object;
    for (auto binding = m_globalBindings.cbegin(); binding != m_globalBindings.cend(); ++binding)
        object.insert(binding.key(), binding.value().toJson());
    // Stored as a byte array, the form in which the constructor reads it back.
    m_defaults->setValue(storageKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

KeyboardShortcutDefinition KeyboardShortcutPreferences::definition(KeyboardShortcutActionID action,
                                                                   const CueProject& /*project*/) const
{
    const QString rawValue = KeyboardShortcutActions::rawValue(action);
    const auto binding = m_globalBindings.constFind(rawValue);
    if (binding != m_globalBindings.cend())
        return *binding;
    // Needed because setGlobalBindings() accepts a table with gaps.
    return KeyboardShortcutDefaults::factoryDefaults().value(rawValue);
}

KeyboardShortcutBindingTable KeyboardShortcutPreferences::complete(const KeyboardShortcutBindingTable& bindings,
                                                                   const KeyboardShortcutBindingTable& fallback)
{
    KeyboardShortcutBindingTable completed = fallback;
    // Walking the actions and not the given table is what leaves unknown names out. insert()
    // replaces the fallback's entry for the same action.
    for (KeyboardShortcutActionID action : KeyboardShortcutActions::allCases()) {
        const QString rawValue = KeyboardShortcutActions::rawValue(action);
        const auto binding = bindings.constFind(rawValue);
        if (binding != bindings.cend())
            completed.insert(rawValue, *binding);
    }
    return completed;
}

} // namespace quorvel
