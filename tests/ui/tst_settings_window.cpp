// The settings window: renaming the project and re-assigning the playback keys on a draft that
// takes effect only when saved, with the real capture prompt taking the next key press.
#include "ApplicationRig.h"
#include "KeyboardShortcutEditor.h"
#include "SettingsView.h"
#include "SettingsWindow.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// Acts on the capture prompt as soon as it is up (it runs its own modal loop).
void whenPromptShows(std::function<void(QWidget*)> act)
{
    // The timer has no parent and lives on the heap because it must outlast this call. Start it
    // just before the click that opens the prompt: that click does not return until the prompt
    // closes, and the prompt's own loop delivers the ticks.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        QWidget* prompt = QApplication::activeModalWidget();
        // With no modal window up yet, the timer simply tries again 5 ms later.
        if (!prompt)
            return;
        // The timer stops before acting, so a further tick cannot act twice if the action runs
        // events itself. deleteLater() is needed because this code runs inside the timer's own
        // signal, and deleting it here would destroy the lambda while it is running.
        timer->stop();
        timer->deleteLater();
        act(prompt);
    });
    timer->start();
}

void pressInPrompt(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The key and modifiers are captured by value, as the lambda runs after this function has
    // returned.
    whenPromptShows([key, modifiers](QWidget* prompt) { QTest::keyClick(prompt, key, modifiers); });
}

QPushButton* button(QWidget& window, const QString& name)
{
    // Searches all descendants by object name and gives null when none matches. The callers that
    // click the result straight away rely on the name being right.
    return window.findChild<QPushButton*>(name);
}

// Presses "変更" of the action and answers the prompt with the key.
void captureKey(SettingsWindow& window, KeyboardShortcutActionID action, Qt::Key key,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The answer is prepared before the click, since click() blocks in the prompt's loop until the
    // key has been taken. When this function returns, the capture is over and its result can be
    // checked.
    pressInPrompt(key, modifiers);
    // The object name is a fixed prefix plus the action's raw value, in the form of
    // "settings.change.fadePlay".
    button(window, QStringLiteral("settings.change.") + KeyboardShortcutActions::rawValue(action))->click();
}

QString shown(SettingsWindow& window, KeyboardShortcutActionID action)
{
    // This is the key on the draft, which can differ from the one in force; liveBinding() gives
    // the latter.
    return window.view().shortcutEditor().shownKey(action);
}

const KeyboardShortcutDefinition& liveBinding(ApplicationRig& rig, KeyboardShortcutActionID action)
{
    // The action must have an entry in the table, because the found position is used without a
    // check.
    return *rig.shortcutPreferences.globalBindings().constFind(KeyboardShortcutActions::rawValue(action));
}

} // namespace

// The tests look at a key in up to three places: the draft through shown(), the bindings in force
// through liveBinding(), and the stored settings. Error texts are read from rig.prompts.messages,
// and comparing that whole list also catches messages that should not have come.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheLiveValues()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        SettingsWindow* window = rig.windows.showSettings();
        QCOMPARE(window->windowTitle(), QStringLiteral("設定"));
        QCOMPARE(window->size(), QSize(620, 720));
        // The draft name is the package name without its ".qvp" ending.
        QCOMPARE(window->view().draftProjectName(), QStringLiteral("Show"));
        QCOMPARE(shown(*window, KeyboardShortcutActionID::cueAndPlay), QStringLiteral("⇧Return"));
        QVERIFY(window->findChild<QLineEdit*>(QStringLiteral("settings.projectName"))->isEnabled());
        QVERIFY(button(*window, QStringLiteral("settings.saveChanges")));
    }

    // At its fixed size and the default font the whole content fits: no scroll bar shows.
    void contentFitsTheWindow()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        SettingsWindow* window = rig.windows.showSettings();
        // The sizes below mean something only once the window is on screen and its layout has run.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* scroll = window->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QWidget* content = scroll->widget();
        // The minimum height is used because a scroll area may stretch its content to fill the
        // viewport, and the actual height would then say nothing about the room the content needs.
        QVERIFY(content->layout()->minimumSize().height() <= scroll->viewport()->height());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QWidget* save = button(*window, QStringLiteral("settings.saveChanges"));
        // The button's corner is mapped into the viewport, so the whole button has to lie in the
        // visible part, not just somewhere in the content.
        QVERIFY(scroll->viewport()->rect().contains(QRect(save->mapTo(scroll->viewport(), QPoint()), save->size())));
    }

    // Keys of the application's own menu commands are refused with Ctrl (whatever else is held);
    // the same letters with Meta (the "control" modifier) or alone are fine. The prompt takes the
    // key from the whole application: Ctrl+Q does not quit meanwhile.
    void refusesTheMenuCommandKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<QStringList>("messages");
        const QStringList refused{QStringLiteral("キーを設定できません: このキーは重要な操作で使用されています。")};
        // A refused key leaves "Space", the key the action had before, and gives exactly one
        // message.
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "Space" << refused;
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << "Space"
                                      << refused;
        QTest::newRow("Ctrl+Alt+T") << int(Qt::Key_T) << int(Qt::ControlModifier | Qt::AltModifier) << "Space"
                                    << refused;
        // Qt's Meta is shown as ⌃ and its Ctrl as ⌘, so Meta+Q is a different key from the refused
        // Ctrl+Q.
        QTest::newRow("Meta+Q") << int(Qt::Key_Q) << int(Qt::MetaModifier) << "⌃Q" << QStringList();
        QTest::newRow("Q alone") << int(Qt::Key_Q) << int(Qt::NoModifier) << "Q" << QStringList();
        // Ctrl by itself is no reason to refuse: K is accepted with it because no menu command
        // uses that key.
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier) << "⌘K" << QStringList();
        // The modifier signs have a fixed order, with ⌥ before ⇧, and come before the name of the
        // key.
        QTest::newRow("Return with Alt and Shift")
            << int(Qt::Key_Return) << int(Qt::AltModifier | Qt::ShiftModifier) << "⌥⇧Return" << QStringList();
    }
    void refusesTheMenuCommandKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, shownAfter);
        QFETCH(QStringList, messages);
        ApplicationRig rig;
        SettingsWindow* window = rig.windows.showSettings();
        captureKey(*window, KeyboardShortcutActionID::togglePlayback, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(shown(*window, KeyboardShortcutActionID::togglePlayback), shownAfter);
        QCOMPARE(rig.prompts.messages, messages);
        // The rig counts requests to quit. In the Ctrl+Q row a count of 0 shows that the prompt
        // took the key before the menu command could.
        QCOMPARE(rig.terminations, 0);
        // One key press ends the prompt, whether the key was accepted or refused.
        QVERIFY(!QApplication::activeModalWidget());
        // Nothing is live before saving.
        QCOMPARE(liveBinding(rig, KeyboardShortcutActionID::togglePlayback).key, QStringLiteral("Space"));
    }

    void refusesAKeyAnotherActionHas()
    {
        ApplicationRig rig;
        SettingsWindow* window = rig.windows.showSettings();
        // D belongs to the fade playback action, so the stop action cannot have it. The message
        // names the owner by its title, and stop keeps Esc.
        captureKey(*window, KeyboardShortcutActionID::stop, Qt::Key_D);
        QCOMPARE(rig.prompts.messages,
                 QStringList{QStringLiteral("キーを設定できません: このキーは「フェード再生」で使用されています。")});
        QCOMPARE(shown(*window, KeyboardShortcutActionID::stop), QStringLiteral("Esc"));
    }

    // Escape, Return and the arrows are keys like any other in the prompt; an action may take its
    // own key again.
    void capturesEscapeAndArrows()
    {
        ApplicationRig rig;
        SettingsWindow* window = rig.windows.showSettings();
        captureKey(*window, KeyboardShortcutActionID::stop, Qt::Key_Up);
        QCOMPARE(shown(*window, KeyboardShortcutActionID::stop), QStringLiteral("↑"));
        captureKey(*window, KeyboardShortcutActionID::stop, Qt::Key_Escape);
        QCOMPARE(shown(*window, KeyboardShortcutActionID::stop), QStringLiteral("Esc"));
        // Stop already has Escape at this point. Taking it again must not count as a clash with
        // another action.
        captureKey(*window, KeyboardShortcutActionID::stop, Qt::Key_Escape);
        QCOMPARE(shown(*window, KeyboardShortcutActionID::stop), QStringLiteral("Esc"));
        // The whole definition is compared, with its number, label and empty modifier set, as the
        // shown label alone would not reveal a wrong number.
        QCOMPARE(window->view().draft().binding(KeyboardShortcutActionID::stop),
                 KeyboardShortcutDefinition(53, QStringLiteral("Esc"), {}));
        QVERIFY(rig.prompts.messages.isEmpty());
        // Escape would usually close a dialog. The settings window still being open shows that the
        // key went no further than the prompt.
        QVERIFY(window->isVisible());
    }

    void cancelChangesNothing()
    {
        ApplicationRig rig;
        SettingsWindow* window = rig.windows.showSettings();
        whenPromptShows([](QWidget* prompt) {
            auto* box = qobject_cast<QMessageBox*>(prompt);
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("新しいキー操作"));
            QCOMPARE(box->informativeText(), QStringLiteral("割り当てたいキーの組み合わせを押してください。"));
            // Cancelling needs the button, found here by its text, because Escape would be
            // captured as the new key. The click ends the prompt's loop and lets the click on the
            // change button below return.
            for (QAbstractButton* choice : box->buttons())
                if (choice->text() == QStringLiteral("キャンセル"))
                    choice->click();
        });
        button(*window, QStringLiteral("settings.change.fadePlay"))->click();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(shown(*window, KeyboardShortcutActionID::fadePlay), QStringLiteral("D"));
        QVERIFY(rig.prompts.messages.isEmpty());
    }

    // "初期設定に戻す" changes only the draft; closing drops it, and the next opening shows the
    // live keys again.
    void resetThenCloseLeavesTheLiveKeys()
    {
        ApplicationRig rig;
        // The table is copied, changed in one entry and set back as a whole. Stop gets B instead
        // of its default Esc, so that a reset can be told apart from the live key.
        KeyboardShortcutBindingTable custom = rig.shortcutPreferences.globalBindings();
        custom.insert(QStringLiteral("stop"), KeyboardShortcutDefinition(0x0B, QStringLiteral("B"), {}));
        rig.shortcutPreferences.setGlobalBindings(custom);
        // Setting the bindings and storing them are separate steps; both are done so that the live
        // table and the settings start out alike.
        rig.shortcutPreferences.persist();
        // The raw stored value is remembered, so any write to the settings during the reset or the
        // closing would show up in the comparison.
        const QVariant stored = rig.settings.value(KeyboardShortcutPreferences::storageKey);

        SettingsWindow* window = rig.windows.showSettings();
        QCOMPARE(shown(*window, KeyboardShortcutActionID::stop), QStringLiteral("B"));
        button(*window, QStringLiteral("settings.resetShortcuts"))->click();
        QCOMPARE(shown(*window, KeyboardShortcutActionID::stop), QStringLiteral("Esc"));
        window->close();
        QCOMPARE(rig.shortcutPreferences.globalBindings(), custom);
        QCOMPARE(rig.settings.value(KeyboardShortcutPreferences::storageKey), stored);

        // The window is asked for again instead of using the old pointer, since it was closed in
        // between.
        window = rig.windows.showSettings();
        QCOMPARE(shown(*window, KeyboardShortcutActionID::stop), QStringLiteral("B"));
    }

    // Return saves: the rename writes the project (so unsaved workspace edits are saved and the
    // window's mark goes), then the keys become live and are stored, and the window closes.
    void savingWritesTheProjectAndTheKeys()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        // This edit leaves the project unsaved, so the checks after saving can tell whether the
        // project was really written.
        rig.renameFirstCue(QStringLiteral("Edited"));
        QVERIFY(rig.window.isWindowModified());
        SettingsWindow* window = rig.windows.showSettings();
        captureKey(*window, KeyboardShortcutActionID::crossfade, Qt::Key_X, Qt::MetaModifier);

        // The capture prompt was the active window a moment ago. The settings window has to be
        // active again before it is sent Return, or the key might not reach its default action.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!window->isVisible());
        QVERIFY(!rig.store.hasUnsavedChanges());
        QVERIFY(!rig.window.isWindowModified());
        // The name field was not touched, so the project is written under its old name: saving
        // does not depend on a new name.
        QCOMPARE(rig.store.project().name, QStringLiteral("Show"));
        // Qt's Meta modifier is stored as control, so Meta+X becomes X with control and is shown
        // as ⌃X.
        const KeyboardShortcutDefinition expected(0x07, QStringLiteral("X"), {KeyboardShortcutDefinition::control});
        QCOMPARE(liveBinding(rig, KeyboardShortcutActionID::crossfade), expected);
        // A second preferences object on the same settings shows what the next start would load.
        // The size check makes sure that every action is stored, not just the changed one.
        KeyboardShortcutPreferences reloaded(&rig.settings);
        QCOMPARE(reloaded.globalBindings(), rig.shortcutPreferences.globalBindings());
        QCOMPARE(reloaded.globalBindings().size(), KeyboardShortcutActions::allCases().size());

        // Renaming moves the package.
        window = rig.windows.showSettings();
        window->findChild<QLineEdit*>(QStringLiteral("settings.projectName"))->setText(QStringLiteral("Gala"));
        button(*window, QStringLiteral("settings.saveChanges"))->click();
        QCOMPARE(rig.store.project().name, QStringLiteral("Gala"));
        QVERIFY(QFileInfo::exists(rig.path(QStringLiteral("Gala.qvp/Project.json"))));
        // The old package has to be gone as well, otherwise a copy would pass for a move.
        QVERIFY(!QFileInfo::exists(rig.path(QStringLiteral("Show.qvp"))));
    }

    void failedRenameKeepsTheWindowAndTheDraft()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        // An existing folder with the target's name is enough to make the rename fail.
        QVERIFY(QDir(rig.folder.path()).mkdir(QStringLiteral("Taken.qvp")));
        SettingsWindow* window = rig.windows.showSettings();
        captureKey(*window, KeyboardShortcutActionID::fadeStop, Qt::Key_H);
        window->findChild<QLineEdit*>(QStringLiteral("settings.projectName"))->setText(QStringLiteral("Taken"));
        button(*window, QStringLiteral("settings.saveChanges"))->click();

        QCOMPARE(rig.prompts.messages, QStringList{QStringLiteral("変更を保存できません: 「Taken.qvp」はすでに存在します")});
        QVERIFY(window->isVisible());
        QCOMPARE(window->view().draftProjectName(), QStringLiteral("Taken"));
        QCOMPARE(shown(*window, KeyboardShortcutActionID::fadeStop), QStringLiteral("H"));
        // The rename comes before the keys in saving, so its failure keeps them back: the draft
        // holds H while G stays in force.
        QCOMPARE(liveBinding(rig, KeyboardShortcutActionID::fadeStop).key, QStringLiteral("G"));
        QCOMPARE(rig.store.project().name, QStringLiteral("Show"));
    }

    void withoutAProjectOnlyTheKeysAreSaved()
    {
        ApplicationRig rig;
        SettingsWindow* window = rig.windows.showSettings();
        QVERIFY(!window->findChild<QLineEdit*>(QStringLiteral("settings.projectName"))->isEnabled());
        captureKey(*window, KeyboardShortcutActionID::fadePlay, Qt::Key_E);
        // Without a project there is nothing to rename, so saving goes straight to the keys and
        // closes the window without a message.
        button(*window, QStringLiteral("settings.saveChanges"))->click();
        QVERIFY(!window->isVisible());
        QVERIFY(rig.prompts.messages.isEmpty());
        QCOMPARE(liveBinding(rig, KeyboardShortcutActionID::fadePlay).key, QStringLiteral("E"));
    }

    void anotherProjectReplacesTheDraft()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("First.qvp"), 1));
        SettingsWindow* window = rig.windows.showSettings();
        window->findChild<QLineEdit*>(QStringLiteral("settings.projectName"))->setText(QStringLiteral("Typed"));
        captureKey(*window, KeyboardShortcutActionID::fadePlay, Qt::Key_E);
        // The project changes while the window is open with a typed name and a captured key. Both
        // are dropped: the name comes from the new project and the key returns to D, the one in
        // force.
        QVERIFY(rig.store.createNewProject(rig.path(QStringLiteral("Second.qvp"))));
        QCOMPARE(window->view().draftProjectName(), QStringLiteral("Second"));
        QCOMPARE(shown(*window, KeyboardShortcutActionID::fadePlay), QStringLiteral("D"));
    }
};

// The main function made here creates the QApplication that the windows, the timers and the
// prompt's modal loop need.
QTEST_MAIN(SettingsWindowTest)
#include "tst_settings_window.moc"
