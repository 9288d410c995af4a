#pragma once

#include "KeyboardShortcutDraft.h"

#include <QWidget>

class QLineEdit;

namespace quorvel {
class CueProjectStore;
class KeyboardShortcutPreferences;
} // namespace quorvel

namespace quorvel::ui {

struct ApplicationServices;
class KeyboardShortcutEditor;
class UserPrompts;

// The content of the settings window: the open project's name and the keys of the playback
// actions, edited as a draft. Nothing takes effect until saveChanges(), which renames the project
// (saving it) and then stores the keys for every project. The draft is filled from the live values
// the first time the content is shown, and again whenever another project is loaded.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    static inline const QString saveErrorTitle = QStringLiteral("変更を保存できません");

    explicit SettingsView(ApplicationServices& services, QWidget* parent = nullptr);

    // Fills the draft from the live name and keys when `force` is true.
    void loadDraft(bool force);
    // Lets the next showing fill the draft again (the window was closed without saving).
    void discardDraft();
    // Renames the project, then stores the keys and asks to be dismissed. A failed rename is
    // shown in the alert "変更を保存できません" and changes nothing else; false then.
    bool saveChanges();

    QString draftProjectName() const;
    const KeyboardShortcutDraft& draft() const { return m_draft; }
    KeyboardShortcutEditor& shortcutEditor() const { return *m_editor; }

signals:
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateProjectNameEnabled();

    CueProjectStore& m_store;
    KeyboardShortcutPreferences& m_shortcutPreferences;
    UserPrompts& m_prompts;
    KeyboardShortcutDraft m_draft;
    bool m_hasLoadedDraft = false;
    QLineEdit* m_projectName = nullptr;
    KeyboardShortcutEditor* m_editor = nullptr;
};

} // namespace quorvel::ui
