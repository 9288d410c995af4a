// The menu flows of the application against a real store, the real player and real packages on
// disk; only the operator's answers are scripted.
#include "ApplicationRig.h"
#include "StoreFixtures.h"
#include "TrimEditorWindow.h"
#include "WorkspaceContainer.h"

#include <QClipboard>
#include <QThreadPool>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// Runs the application's commands and menu actions against an ApplicationRig built afresh for each
// test or data row, so no project, player or script carries over. The operator's answers are
// queued in rig.prompts.script before a command runs; afterwards the tests compare the transcript
// of questions, the store, the player, the window and sometimes the project file on disk. The
// save, open, close and quit flows are table driven, while the remaining tests cover focus,
// enablement, titles and windows. This name is the marker for an edit: finding it in the project
// file shows that the edit was saved.
const QString editedName = QStringLiteral("Edited");

// The package has become a plain file: nothing can be saved into it. The open window analyses the
// selected cue's waveform on a pool thread and writes its cache into the package; that write must
// be over first, or it can land in the folder while it is being removed.
void breakPackage(const QString& package)
{
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(QDir(package).removeRecursively());
    QVERIFY(fixtures::writeBytes(package, "not a folder"));
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot it is named after, which then runs once per row.
class ApplicationCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row starts with Show.qvp open and stopped, changed by the setup words, and runs one
    // command. The other columns hold the scripted answers and the state expected afterwards. The
    // columns must be streamed in the order they are added here, with matching types.
    void flows_data()
    {
        QTest::addColumn<QString>("flow");
        // Any of "unsaved", "playing" and "broken"; flows() applies them in that order, whatever
        // their order in the row.
        QTest::addColumn<QStringList>("setup");
        // One answer per prompt, in the order asked. The number after "alert" picks a button: for
        // unsaved changes 0 saves, 1 cancels and 2 discards; while playing 0 keeps playing and 1
        // stops. "@" stands for the rig's folder.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("questions");
        // Only the last part of the package's path, since the temporary folder differs on each
        // run. Empty means that no project is open.
        QTest::addColumn<QString>("openPackage");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("stillPlaying");
        QTest::addColumn<bool>("terminated");
        // Whether the first cue in Show.qvp on disk carries the edited name, whichever package is
        // open by then. "-" skips the check, for instance where the package was broken and has no
        // project file to read.
        QTest::addColumn<QString>("editOnDisk");

        const QString unsavedPrompt = QStringLiteral("alert 変更を保存しますか？");
        const QString stopPrompt = QStringLiteral("alert 再生中です");
        const QString closeError = QStringLiteral("プロジェクトを閉じられません");
        const QStringList none;
        const QStringList unsaved{QStringLiteral("unsaved")};
        const QStringList playing{QStringLiteral("playing")};

        QTest::newRow("close: nothing unsaved, no prompt")
            << "close" << none << none << none << "" << "" << false << false << "-";
        QTest::newRow("close: unsaved, cancel") << "close" << unsaved << QStringList{"alert 1"} << QStringList{unsavedPrompt}
                                                << "Show.qvp" << "" << false << false << "unsaved";
        QTest::newRow("close: unsaved, discard") << "close" << unsaved << QStringList{"alert 2"}
                                                 << QStringList{unsavedPrompt} << "" << "" << false << false << "unsaved";
        QTest::newRow("close: unsaved, save") << "close" << unsaved << QStringList{"alert 0"} << QStringList{unsavedPrompt}
                                              << "" << "" << false << false << "saved";
        // The failure is reported under the title for closing, not the one the plain save command
        // uses, and the project stays open so that the edit is not lost.
        QTest::newRow("close: save fails, project stays open")
            << "close" << QStringList{"unsaved", "broken"} << QStringList{"alert 0"} << QStringList{unsavedPrompt}
            << "Show.qvp" << closeError << false << false << "-";
        // Closing asks nothing during playback and leaves everything as it was; quitting, in the
        // next rows, offers to stop first.
        QTest::newRow("close: does nothing while playing")
            << "close" << playing << none << none << "Show.qvp" << "" << true << false << "-";

        QTest::newRow("quit: playing, keep playing") << "quit" << playing << QStringList{"alert 0"}
                                                     << QStringList{stopPrompt} << "Show.qvp" << "" << true << false << "-";
        QTest::newRow("quit: playing, stop and quit") << "quit" << playing << QStringList{"alert 1"}
                                                      << QStringList{stopPrompt} << "Show.qvp" << "" << false << true
                                                      << "-";
        // Discarding closes the project before the application ends, whereas the next row saves
        // and leaves it open. That is why the expected package differs although both terminate.
        QTest::newRow("quit: unsaved, discard") << "quit" << unsaved << QStringList{"alert 2"}
                                                << QStringList{unsavedPrompt} << "" << "" << false << true << "unsaved";
        QTest::newRow("quit: unsaved, save") << "quit" << unsaved << QStringList{"alert 0"} << QStringList{unsavedPrompt}
                                             << "Show.qvp" << "" << false << true << "saved";
        QTest::newRow("quit: save fails, keeps running")
            << "quit" << QStringList{"unsaved", "broken"} << QStringList{"alert 0"} << QStringList{unsavedPrompt}
            << "Show.qvp" << closeError << false << false << "-";

        QTest::newRow("save") << "save" << unsaved << none << none << "Show.qvp" << "" << false << false << "saved";
        QTest::newRow("save: fails") << "save" << QStringList{"unsaved", "broken"} << none << none << "Show.qvp"
                                     << "保存できません" << false << false << "-";
        QTest::newRow("save as: cancelled")
            << "saveAs" << unsaved << QStringList{"save cancel"} << QStringList{"save プロジェクトを別名で保存"}
            << "Show.qvp" << "" << false << false << "unsaved";
        // The disk check is skipped because it reads Show.qvp, while this row is about the store
        // moving on to Copy.qvp.
        QTest::newRow("save as: another package")
            << "saveAs" << unsaved << QStringList{"save @Copy.qvp"} << QStringList{"save プロジェクトを別名で保存"}
            << "Copy.qvp" << "" << false << false << "-";
        // The target path runs through an audio file, and no folder can be made below a plain
        // file, so the save has to fail. The store must stay with Show.qvp and leave its file
        // untouched.
        QTest::newRow("save as: fails") << "saveAs" << unsaved << QStringList{"save @Show.qvp/Audio/tone1.wav/Copy.qvp"}
                                        << QStringList{"save プロジェクトを別名で保存"} << "Show.qvp" << "保存できません"
                                        << false << false << "unsaved";

        QTest::newRow("new: cancelled") << "create" << none << QStringList{"save cancel"}
                                        << QStringList{"save 新規プロジェクト"} << "Show.qvp" << "" << false << false << "-";
        // The script order is part of the test: the panel comes first and the question about
        // playback second. Choosing to keep playing then drops the chosen path, and the old
        // project stays open.
        QTest::newRow("new: playing, keep playing")
            << "create" << playing << QStringList{"save @New.qvp", "alert 0"}
            << QStringList{"save 新規プロジェクト", stopPrompt} << "Show.qvp" << "" << true << false << "-";
        QTest::newRow("new: playing, stop and create")
            << "create" << playing << QStringList{"save @New.qvp", "alert 1"}
            << QStringList{"save 新規プロジェクト", stopPrompt} << "New.qvp" << "" << false << false << "-";
        QTest::newRow("new: fails, the open project stays")
            << "create" << none << QStringList{"save @Show.qvp/Audio/tone1.wav/New.qvp"}
            << QStringList{"save 新規プロジェクト"} << "Show.qvp" << "新規プロジェクトを作成できません" << false << false
            << "-";

        QTest::newRow("open: cancelled") << "open" << none << QStringList{"open cancel"}
                                         << QStringList{"open プロジェクトを開く"} << "Show.qvp" << "" << false << false
                                         << "-";
        // No question about unsaved changes is expected here. The edit is written to Show.qvp on
        // the way to the other show, which the last column checks.
        QTest::newRow("open: another show") << "open" << unsaved << QStringList{"open @Second.qvp"}
                                            << QStringList{"open プロジェクトを開く"} << "Second.qvp" << "" << false
                                            << false << "saved";
        QTest::newRow("open: playing, keep playing")
            << "open" << playing << QStringList{"open @Second.qvp", "alert 0"}
            << QStringList{"open プロジェクトを開く", stopPrompt} << "Show.qvp" << "" << true << false << "-";
        QTest::newRow("open: playing, stop and open")
            << "open" << playing << QStringList{"open @Second.qvp", "alert 1"}
            << QStringList{"open プロジェクトを開く", stopPrompt} << "Second.qvp" << "" << false << false << "-";
        // Empty.qvp is a folder that flows() makes with nothing inside, so it has the right ending
        // but no project to read. The refusal must leave Show.qvp open.
        QTest::newRow("open: not a show") << "open" << none << QStringList{"open @Empty.qvp"}
                                          << QStringList{"open プロジェクトを開く"} << "Show.qvp"
                                          << "プロジェクトを開けません" << false << false << "-";
        QTest::newRow("open: the open show keeps its unsaved edits")
            << "open" << unsaved << QStringList{"open @Show.qvp"} << QStringList{"open プロジェクトを開く"} << "Show.qvp"
            << "" << false << false << "-";
    }

    // Builds the row's starting state, runs its command and compares the outcome. The prompts are
    // checked before the state, so a question that came unexpectedly or not at all shows up as
    // such, not as a puzzling difference further down.
    void flows()
    {
        QFETCH(QString, flow);
        QFETCH(QStringList, setup);
        QFETCH(QStringList, script);
        QFETCH(QStringList, questions);
        QFETCH(QString, openPackage);
        QFETCH(QString, error);
        QFETCH(bool, stillPlaying);
        QFETCH(bool, terminated);
        QFETCH(QString, editOnDisk);

        ApplicationRig rig;
        // createShow leaves its package open, so Show.qvp has to be made last to be the project
        // the command acts on.
        QVERIFY(rig.createShow(QStringLiteral("Second.qvp"), 1));
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 2));
        QVERIFY(QDir().mkpath(rig.path(QStringLiteral("Empty.qvp"))));
        const QString show = rig.path(QStringLiteral("Show.qvp"));
        if (setup.contains(QStringLiteral("unsaved")))
            rig.renameFirstCue(editedName);
        if (setup.contains(QStringLiteral("playing")))
            rig.playSelectedCue();
        // Breaking comes last: the edit is made while the package is still whole, and what fails
        // afterwards is the command under test.
        if (setup.contains(QStringLiteral("broken")))
            breakPackage(show);
        // Taken before the command, because afterwards a player that was stopped looks the same as
        // one that never played.
        const bool wasPlaying = rig.player.isPlaying();
        // For example "save @Copy.qvp" becomes "save ", the rig's folder and "/Copy.qvp". Rows
        // cannot hold the full path, as the table is filled before the rig exists.
        for (QString& line : script)
            line.replace(QLatin1Char('@'), rig.folder.path() + QLatin1Char('/'));
        rig.prompts.script = script;

        if (flow == QStringLiteral("close"))
            rig.commands.closeProject();
        else if (flow == QStringLiteral("quit"))
            rig.commands.quit();
        else if (flow == QStringLiteral("save"))
            rig.commands.save();
        else if (flow == QStringLiteral("saveAs"))
            rig.commands.saveAs();
        else if (flow == QStringLiteral("create"))
            rig.commands.createProject();
        else if (flow == QStringLiteral("open"))
            rig.commands.openProject();

        QCOMPARE(rig.prompts.mismatches, QStringList());
        // The script must be used up: an answer left over means that an expected prompt never
        // came.
        QCOMPARE(rig.prompts.script, QStringList());
        QCOMPARE(rig.prompts.transcript, questions);
        const std::optional<QString> package = rig.store.projectPackageURL();
        QCOMPARE(rig.store.isProjectOpen() ? QFileInfo(package.value_or(QString())).fileName() : QString(), openPackage);
        QCOMPARE(rig.store.lastErrorTitle().value_or(QString()), error);
        QCOMPARE(rig.player.isPlaying(), stillPlaying);
        if (wasPlaying && !stillPlaying)
            QVERIFY(!rig.player.currentCueID());  // reset, not merely paused
        QCOMPARE(rig.terminations, terminated ? 1 : 0);
        // Holds for every row: the workspace is on show exactly while a project is open, also
        // after a failed or cancelled command.
        QCOMPARE(rig.window.isShowingWorkspace(), rig.store.isProjectOpen());
        if (editOnDisk != QStringLiteral("-")) {
            // Read from the file and not from the store, which would show the edit whether or not
            // it was saved.
            const std::optional<CueProject> onDisk = fixtures::readProjectFile(show);
            QVERIFY(onDisk);
            const bool saved = onDisk->playlists.constFirst().cues.constFirst().name == editedName;
            QCOMPARE(saved ? QStringLiteral("saved") : QStringLiteral("unsaved"), editOnDisk);
        }
    }

    // Opening the show that is open must neither lose its unsaved edits nor let a later save
    // write over them with what was on disk.
    void reopeningTheOpenShowKeepsItsEdits()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 2));
        rig.renameFirstCue(editedName);
        // The trailing slash spells the open package's path differently, so the test also covers
        // telling that both name the same package.
        rig.prompts.script = {QStringLiteral("open ") + rig.path(QStringLiteral("Show.qvp/"))};
        rig.commands.openProject();
        QCOMPARE(rig.store.lastError(), std::nullopt);
        QCOMPARE(rig.store.project().cues.constFirst().name, editedName);
        // Saving after the reopening shows that the kept edit is what reaches the disk, not a
        // state read back from it.
        QVERIFY(rig.store.save());
        QCOMPARE(fixtures::readProjectFile(rig.path(QStringLiteral("Show.qvp")))->playlists.constFirst().cues.constFirst().name,
                 editedName);
    }

    // Cancels both save panels and names no file to import, so the titles and proposed names can
    // be checked without changing the project.
    void panelsCarryTheirNames()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.prompts.script = {QStringLiteral("save cancel"), QStringLiteral("save cancel"), QStringLiteral("import ")};
        rig.commands.createProject();
        rig.commands.saveAs();
        rig.commands.importAudio();
        QCOMPARE(rig.prompts.transcript, (QStringList{QStringLiteral("save 新規プロジェクト"),
                                                      QStringLiteral("save プロジェクトを別名で保存"),
                                                      QStringLiteral("import オーディオをインポート")}));
        // A new project gets a fixed proposal, while saving under another name proposes the open
        // package's own name. The import panel adds no entry.
        QCOMPARE(rig.prompts.savePanelNames, (QStringList{QStringLiteral("新規プロジェクト.qvp"), QStringLiteral("Show.qvp")}));
    }

    // The names sort against the order in which they are chosen: sorted by name, a-second.wav
    // would come first and the checks below would fail.
    void importAddsTheChosenFilesInOrder()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 0));
        const QString first = rig.writeTone(QStringLiteral("b-first.wav"));
        const QString second = rig.writeTone(QStringLiteral("a-second.wav"));
        rig.prompts.script = {QStringLiteral("import ") + first + QLatin1Char('|') + second};
        rig.commands.importAudio();
        QCOMPARE(rig.store.project().cues.size(), 2);
        QCOMPARE(rig.store.project().cues.at(0).fileName, QStringLiteral("b-first.wav"));
        QCOMPARE(rig.store.project().cues.at(1).fileName, QStringLiteral("a-second.wav"));
    }

    // Works through the menu actions and reads their enabled state straight after each change,
    // without running the event loop; the actions must therefore follow the store at once.
    void undoAndRedoFollowTheProject()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        const QString original = rig.store.project().cues.constFirst().name;
        rig.renameFirstCue(editedName);
        QVERIFY(rig.commands.action(QStringLiteral("undo"))->isEnabled());
        QVERIFY(!rig.commands.action(QStringLiteral("redo"))->isEnabled());
        rig.commands.action(QStringLiteral("undo"))->trigger();
        QCOMPARE(rig.store.project().cues.constFirst().name, original);
        QVERIFY(rig.commands.action(QStringLiteral("redo"))->isEnabled());
        rig.commands.action(QStringLiteral("redo"))->trigger();
        QCOMPARE(rig.store.project().cues.constFirst().name, editedName);
    }

    // Ctrl+Z and Shift+Ctrl+Z typed in a field undo and redo the project, after ending the
    // editing; the field's own undo never runs, also when the project has nothing to undo.
    void undoKeysInAFieldActOnTheProject_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("line edit") << false;
        QTest::newRow("text edit") << true;
    }
    // The typed text is the probe. Typing fills the field's own undo history, so if the field
    // handled the key itself its text would change, while the project's undo changes the cue name
    // and leaves the text alone.
    void undoKeysInAFieldActOnTheProject()
    {
        QFETCH(bool, multiLine);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        const QString original = rig.store.project().cues.constFirst().name;
        rig.renameFirstCue(editedName);
        // The workspace is the parent and deletes the field, so the test must not.
        QWidget* field = multiLine ? static_cast<QWidget*>(new QPlainTextEdit(rig.window.workspace()))
                                   : new QLineEdit(rig.window.workspace());
        rig.window.workspace()->layout()->addWidget(field);
        const auto fieldText = [field] {
            if (auto* line = qobject_cast<QLineEdit*>(field))
                return line->text();
            return static_cast<QPlainTextEdit*>(field)->toPlainText();
        };
        rig.window.show();
        // Keyboard focus needs an active window; without this wait the focus checks below could
        // fail for reasons unrelated to the commands.
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("typed"));
        QCOMPARE(fieldText(), QStringLiteral("typed"));

        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rig.store.project().cues.constFirst().name, original);
        QCOMPARE(fieldText(), QStringLiteral("typed"));
        // The undo ended the editing, which is why the field is given the focus again before each
        // further key.
        QVERIFY(!field->hasFocus());

        field->setFocus();
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(rig.store.project().cues.constFirst().name, editedName);
        QCOMPARE(fieldText(), QStringLiteral("typed"));

        // Uses up whatever steps remain, however many the setup recorded, to reach the case where
        // the project has nothing to undo and its action is disabled.
        while (rig.store.canUndo())
            QVERIFY(rig.store.undoLastChange());
        QVERIFY(!rig.commands.action(QStringLiteral("undo"))->isEnabled());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(fieldText(), QStringLiteral("typed"));
        // Other keys stay the field's.
        QTest::keyClick(field, Qt::Key_Backspace);
        // A plain setFocus does not select the text, so Backspace removes one letter and "typed"
        // becomes "type".
        QCOMPARE(fieldText(), QStringLiteral("type"));
    }

    // Follows one rig through three states: no project, an open project at rest, and playback. The
    // lists are samples of the actions, and QVERIFY2 reports the name of the one that failed.
    void enablementFollowsTheState()
    {
        ApplicationRig rig;
        const auto enabled = [&](const char* name) { return rig.commands.action(QString::fromLatin1(name))->isEnabled(); };
        for (const char* name : {"closeProject", "save", "saveAs", "importAudio", "newPlaylist", "undo", "redo", "copy",
                                 "paste", "togglePlayback", "cueAndPlay", "nextCueAndPlay", "crossfade"})
            QVERIFY2(!enabled(name), name);
        // These stay available without a project, stopping included.
        for (const char* name : {"newProject", "openProject", "quit", "stop", "fadeStop", "cut", "toggleClock"})
            QVERIFY2(enabled(name), name);

        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 2));
        for (const char* name : {"closeProject", "save", "saveAs", "importAudio", "newPlaylist", "copy", "togglePlayback",
                                 "cueAndStop", "fadePlay", "nextCueAndPlay", "nextCueAndStop"})
            QVERIFY2(enabled(name), name);
        // Paste depends on a copied cue and not just on an open project. The copy works because
        // createShow selected the first cue and no text field has the focus.
        QVERIFY(!enabled("paste"));
        rig.commands.copy();
        QVERIFY(enabled("paste"));

        rig.playSelectedCue();
        QVERIFY(!enabled("closeProject"));
        QVERIFY(enabled("crossfade"));
        // Resetting the player is enough to allow closing again; the project itself has not
        // changed.
        rig.player.reset();
        QVERIFY(enabled("closeProject"));
    }

    // The same action is triggered twice, first with a field in focus and then without, so the
    // focus alone decides whether text or the selected cue is copied.
    void copyPrefersTheFieldBeingEdited()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        auto* field = new QLineEdit(QStringLiteral("typed text"), rig.window.workspace());
        rig.window.workspace()->layout()->addWidget(field);
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        field->setFocus();
        field->selectAll();
        // Guards the setup: without the focus the action would take the other path, and the
        // clipboard check would fail with a misleading message.
        QCOMPARE(QApplication::focusWidget(), field);
        rig.commands.action(QStringLiteral("copy"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("typed text"));
        // Copying text must not also put a cue into the store's copy buffer.
        QVERIFY(!rig.store.copiedCue());

        field->clearFocus();
        rig.commands.action(QStringLiteral("copy"))->trigger();
        QCOMPARE(rig.store.copiedCue()->id, rig.store.project().cues.constFirst().id);
    }

    // Needs no project at first, since titles are built from the shortcut preferences. Those live
    // in the rig's temporary settings file, so changing them here leaves the user's own settings
    // alone.
    void playbackTitlesShowTheBindings()
    {
        ApplicationRig rig;
        QCOMPARE(rig.commands.action(QStringLiteral("togglePlayback"))->text(), QStringLiteral("再生／一時停止（Space）"));
        QCOMPARE(rig.commands.action(QStringLiteral("cueAndPlay"))->text(), QStringLiteral("最初から再生（⇧Return）"));
        // The key appears only as text in the title. The action carries no shortcut of its own, so
        // Qt does not trigger it from the keyboard.
        QVERIFY(rig.commands.action(QStringLiteral("togglePlayback"))->shortcut().isEmpty());

        // The table is changed as a copy and set back whole, which keeps the other bindings; the
        // title must follow without the menu being rebuilt by the test.
        KeyboardShortcutBindingTable bindings = rig.shortcutPreferences.globalBindings();
        bindings.insert(QStringLiteral("togglePlayback"),
                        KeyboardShortcutDefinition(38, QStringLiteral("J"), {KeyboardShortcutDefinition::option}));
        rig.shortcutPreferences.setGlobalBindings(bindings);
        QCOMPARE(rig.commands.action(QStringLiteral("togglePlayback"))->text(), QStringLiteral("再生／一時停止（⌥J）"));

        // Bindings are the application's, not the project's: opening a show changes nothing.
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        QCOMPARE(rig.commands.action(QStringLiteral("togglePlayback"))->text(), QStringLiteral("再生／一時停止（⌥J）"));
    }

    // Triggers the actions without advancing virtual time, so the player has to report the new cue
    // and state as soon as each command returns. Playback starts at the first cue because
    // createShow selected it.
    void playbackMenuRunsTheCommand()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 2));
        rig.commands.action(QStringLiteral("togglePlayback"))->trigger();
        QVERIFY(rig.player.isPlaying());
        QCOMPARE(rig.player.currentCueID(), rig.store.project().cues.at(0).id);
        rig.commands.action(QStringLiteral("nextCueAndPlay"))->trigger();
        QCOMPARE(rig.player.currentCueID(), rig.store.project().cues.at(1).id);
        rig.commands.action(QStringLiteral("stop"))->trigger();
        QVERIFY(!rig.player.isPlaying());
    }

    // The rig's constructor installs the menus. Their order matters to the next test too, which
    // takes the last one as the window menu.
    void menuBarHasTheSixMenusInOrder()
    {
        ApplicationRig rig;
        QStringList titles;
        for (QAction* item : rig.window.menuBar()->actions())
            titles.append(item->text());
        QCOMPARE(titles, (QStringList{"Quorvel Player", "ファイル", "編集", "表示", "操作", "ウインドウ"}));
    }

    void windowMenuListsTheOpenWindows()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        const QUuid cue = rig.store.project().cues.constFirst().id;
        QWidget* editor = rig.windows.showTrimEditor(cue);
        QCOMPARE(rig.windows.showTrimEditor(cue), editor);  // brought forward, not opened twice
        QMenu* windowMenu = rig.window.menuBar()->actions().constLast()->menu();
        // Sends the signal a menu emits before it opens, so its entries are brought up to date
        // without a popup on the screen.
        emit windowMenu->aboutToShow();
        QStringList titles;
        // Hidden entries and separators are left out, so the comparison covers what the operator
        // would see: the command, the project window and then the editor.
        for (QAction* item : windowMenu->actions())
            if (item->isVisible() && !item->isSeparator())
                titles.append(item->text());
        QCOMPARE(titles, (QStringList{QStringLiteral("しまう"), QStringLiteral("Show"),
                                      QStringLiteral("トリミング — ") + rig.store.project().cues.constFirst().name}));
        editor->close();
        // Polls while running the event loop, because the closed editor need not leave the list at
        // once. The project window is the one that remains.
        QTRY_COMPARE(rig.windows.openWindows().size(), 1);
    }

    // Closing the project window goes through the same question as quitting. Answer 1 cancels, so
    // close() must return false and the window stay visible, with no termination counted.
    void closingTheWindowAsksToQuit()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.renameFirstCue(editedName);
        rig.window.show();
        rig.prompts.script = {QStringLiteral("alert 1")};
        QVERIFY(!rig.window.close());
        QCOMPARE(rig.prompts.transcript, QStringList{QStringLiteral("alert 変更を保存しますか？")});
        QCOMPARE(rig.terminations, 0);
        QVERIFY(rig.window.isVisible());
    }
};

// Supplies main() with the QApplication the widgets need. The generated moc code is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ApplicationCommandsTest)
#include "tst_application_commands.moc"
