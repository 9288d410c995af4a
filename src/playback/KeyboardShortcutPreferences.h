#pragma once

#include "KeyboardShortcutActionID.h"
#include "KeyboardShortcutDefinition.h"

#include <QObject>
#include <QString>

class QSettings;

namespace quorvel {

struct CueProject;

// The application-wide key bindings of the playback actions, kept in the user settings. Every
// project uses the same set. Main thread only.
class KeyboardShortcutPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(quorvel::KeyboardShortcutBindingTable globalBindings READ globalBindings WRITE setGlobalBindings
                   NOTIFY globalBindingsChanged)

public:
    // The settings key of the stored bindings: a byte array holding the UTF-8 JSON object of
    // action raw value to binding.
    static inline const QString storageKey = QStringLiteral("QuorvelPlayer.v2.globalKeyboardShortcuts");

    // Loads the stored bindings and completes them with the factory defaults; unreadable data
    // gives the factory defaults and stays stored until the next persist(). `defaults` must
    // outlive this object.
    explicit KeyboardShortcutPreferences(QSettings* defaults, QObject* parent = nullptr);

    // Holds an entry for every action.
    const KeyboardShortcutBindingTable& globalBindings() const { return m_globalBindings; }
    // Takes the table as given (callers complete it first); stores nothing by itself.
    void setGlobalBindings(const KeyboardShortcutBindingTable& bindings);

    // Writes the current bindings to the settings.
    void persist();

    // The binding to show or to match for an action. Projects carry no bindings of their own,
    // so `project` does not change the result.
    KeyboardShortcutDefinition definition(KeyboardShortcutActionID action, const CueProject& project) const;

    // `fallback` with every entry of `bindings` put over it for the actions' raw values; entries
    // under any other name are dropped.
    static KeyboardShortcutBindingTable complete(const KeyboardShortcutBindingTable& bindings,
                                                 const KeyboardShortcutBindingTable& fallback);

signals:
    void globalBindingsChanged();

private:
    KeyboardShortcutBindingTable m_globalBindings;
    QSettings* m_defaults;
};

} // namespace quorvel
