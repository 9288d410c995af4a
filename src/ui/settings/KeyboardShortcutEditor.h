#pragma once

#include "KeyboardShortcutActionID.h"

#include <QHash>
#include <QWidget>

class QLabel;

namespace quorvel::ui {

class KeyboardShortcutDraft;
class UserPrompts;

// The key bindings part of the settings window: one row per playback action with the draft's key
// and a "変更" button that captures a new one; "初期設定に戻す" puts the factory keys into the
// draft. A refused key is explained in the alert "キーを設定できません" and leaves the draft as it
// was. Edits only the draft it is given.
class KeyboardShortcutEditor : public QWidget {
    Q_OBJECT

public:
    static inline const QString keyErrorTitle = QStringLiteral("キーを設定できません");
    static inline const QString helpText = QStringLiteral(
        "変更したい操作の「変更」を押し、使いたいキーを入力してください。最後に「変更を保存」を押すと、"
        "このコンピュータに反映されます。");

    KeyboardShortcutEditor(KeyboardShortcutDraft& bindings, UserPrompts& prompts, QWidget* parent = nullptr);

    // Shows the draft's keys again (after the draft was replaced).
    void refresh();
    // Runs the capture prompt for the action and puts the key into the draft when it is allowed.
    void captureShortcut(KeyboardShortcutActionID action);

    // The shown key of an action (for tests and accessibility).
    QString shownKey(KeyboardShortcutActionID action) const;

private:
    KeyboardShortcutDraft& m_bindings;
    UserPrompts& m_prompts;
    QHash<KeyboardShortcutActionID, QLabel*> m_keyLabels;
};

} // namespace quorvel::ui
