/*
 * Builds the application's menus and runs what their items trigger. install() creates the items
 * through addItem(), which files each under its object name in m_actions; the refresh functions
 * find them there when the store, the playback state, the focus or the key bindings change. The
 * file flows ask the user through ProjectFileActions, act on the session or the store, and pass a
 * failed result to writeError(). Signals are connected in the constructor, before any item exists,
 * so the refresh functions must cope with being called ahead of install().
 */
#include "ApplicationCommands.h"

#include "AboutPanel.h"

#include "ApplicationServices.h"
#include "ApplicationWindows.h"
#include "AudioPlaybackController.h"
#include "ContentView.h"
#include "CueProjectStore.h"
#include "CurrentClockWindowController.h"
#include "KeyboardShortcutPreferences.h"
#include "PlaybackCommandCore.h"
#include "PlaybackCommandState.h"
#include "PlaybackSession.h"
#include "ProjectFileActions.h"
#include "ProjectWindow.h"
#include "TextEditing.h"
#include "TrimEditorWindow.h"
#include "UserPrompts.h"
#include "WorkspaceContainer.h"

#include <QAction>
#include <QKeyEvent>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <algorithm>

namespace quorvel::ui {

ApplicationCommands::ApplicationCommands(ApplicationServices& services, ApplicationWindows& windows,
                                         std::function<void()> terminate, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_windows(windows)
    , m_terminate(std::move(terminate))
{
    CueProjectStore& store = m_services.store;
    // The lambda takes no parameters, so it fits each of these signals whatever arguments they
    // carry.
    const auto enablement = [this] { updateEnablement(); };
    connect(&store, &CueProjectStore::isProjectOpenChanged, this, enablement);
    connect(&store, &CueProjectStore::canUndoChanged, this, enablement);
    connect(&store, &CueProjectStore::canRedoChanged, this, enablement);
    connect(&store, &CueProjectStore::selectedCueIDChanged, this, enablement);
    connect(&store, &CueProjectStore::projectChanged, this, enablement);
    connect(&store, &CueProjectStore::copiedCueChanged, this, enablement);
    connect(&m_services.commandState, &PlaybackCommandState::isPlayingChanged, this, enablement);
    connect(&m_services.commandState, &PlaybackCommandState::canCrossfadeChanged, this, enablement);
    // Copy and paste depend on whether a text input is active, so a move of the focus alone has to
    // refresh the items.
    connect(qApp, &QApplication::focusChanged, this, enablement);
    connect(&m_services.shortcutPreferences, &KeyboardShortcutPreferences::globalBindingsChanged, this,
            &ApplicationCommands::updatePlaybackTitles);
    // The bindings are looked up against the current project, so loading another one can change
    // the titles just as an edit of the global keys can.
    connect(&store, &CueProjectStore::projectLoadRevisionChanged, this, &ApplicationCommands::updatePlaybackTitles);
    connect(&m_windows, &ApplicationWindows::windowsChanged, this, &ApplicationCommands::rebuildWindowMenu);
    // The cue list's add button imports as the menu item does, in the project window the windows
    // hold now or are given later.
    const auto connectWorkspace = [this] {
        // windowsChanged can arrive many times for the same window. The unique connection keeps
        // one click on the add button from opening the import panel once per arrival. It needs a
        // member function as its slot, since Qt cannot compare lambdas.
        if (ProjectWindow* window = m_windows.projectWindow())
            connect(window->workspace()->contentView(), &ContentView::importRequested, this,
                    &ApplicationCommands::importAudio, Qt::UniqueConnection);
    };
    connectWorkspace();
    connect(&m_windows, &ApplicationWindows::windowsChanged, this, connectWorkspace);
}

// The name is the item's key in m_actions, so it must be unique: a second item with the same name
// would replace the first there and cut it off from later updates. An empty key sequence leaves
// the item without a shortcut.
QAction* ApplicationCommands::addItem(QMenu* menu, const QString& name, const QString& title, const QKeySequence& keys,
                                      std::function<void()> run)
{
    QAction* item = menu->addAction(title);
    item->setObjectName(name);
    if (!keys.isEmpty()) {
        item->setShortcut(keys);
        // As the one menu bar of the application, its keys work in every window.
        item->setShortcutContext(Qt::ApplicationShortcut);
    }
    // triggered() carries a checked flag; the wrapper drops it so that `run` can be a plain
    // function without arguments.
    connect(item, &QAction::triggered, this, [run = std::move(run)] { run(); });
    m_actions.insert(name, item);
    return item;
}

// The items must all be in m_actions before the refresh calls at the end, because
// updateEnablement() looks up fixed names and uses the result without a null check. A name listed
// there therefore has to be added here as well.
void ApplicationCommands::install(QMenuBar* bar)
{
    QMenu* application = bar->addMenu(QStringLiteral("Quorvel Player"));
    addItem(application, QStringLiteral("about"), QStringLiteral("Quorvel Playerについて"), {}, [this] { showAbout(); });
    addItem(application, QStringLiteral("settings"), QStringLiteral("設定…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
            [this] { m_windows.showSettings(); });
    // The machine's remote controls, apart from the settings window.
    addItem(application, QStringLiteral("remoteControl"), QStringLiteral("リモート操作…"), {},
            [this] { m_windows.showRemoteControl(); });
    application->addSeparator();
    addItem(application, QStringLiteral("quit"), QStringLiteral("Quorvel Playerを終了"),
            QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { quit(); });

    QMenu* file = bar->addMenu(QStringLiteral("ファイル"));
    addItem(file, QStringLiteral("newProject"), QStringLiteral("新規プロジェクト…"), QKeySequence(Qt::CTRL | Qt::Key_N),
            [this] { createProject(); });
    addItem(file, QStringLiteral("openProject"), QStringLiteral("プロジェクトを開く…"),
            QKeySequence(Qt::CTRL | Qt::Key_O), [this] { openProject(); });
    addItem(file, QStringLiteral("closeProject"), QStringLiteral("プロジェクトを閉じる"),
            QKeySequence(Qt::CTRL | Qt::Key_W), [this] { closeProject(); });
    addItem(file, QStringLiteral("save"), QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); });
    addItem(file, QStringLiteral("saveAs"), QStringLiteral("別名で保存…"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveAs(); });
    file->addSeparator();
    addItem(file, QStringLiteral("importAudio"), QStringLiteral("オーディオをインポート…"),
            QKeySequence(Qt::CTRL | Qt::Key_I), [this] { importAudio(); });
    addItem(file, QStringLiteral("newPlaylist"), QStringLiteral("新しいプレイリスト"), QKeySequence(Qt::CTRL | Qt::Key_P),
            [this] { createPlaylist(); });

    QMenu* edit = bar->addMenu(QStringLiteral("編集"));
    // Kept in a list of their own because eventFilter() compares key presses with the shortcuts of
    // these items. Since it reads the keys from the items, changing a shortcut here is enough.
    m_historyActions = {
        addItem(edit, QStringLiteral("undo"), QStringLiteral("前の操作を取り消す"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                [this] { undo(); }),
        addItem(edit, QStringLiteral("redo"), QStringLiteral("取り消した操作をやり直す"),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { redo(); }),
    };
    edit->addSeparator();
    addItem(edit, QStringLiteral("cut"), QStringLiteral("カット"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { cut(); });
    addItem(edit, QStringLiteral("copy"), QStringLiteral("コピー"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copy(); });
    addItem(edit, QStringLiteral("paste"), QStringLiteral("貼り付け"), QKeySequence(Qt::CTRL | Qt::Key_V),
            [this] { paste(); });

    QMenu* view = bar->addMenu(QStringLiteral("表示"));
    addItem(view, QStringLiteral("toggleClock"), QStringLiteral("現在時刻を全画面表示／終了"),
            QKeySequence(Qt::CTRL | Qt::Key_T), [this] { toggleClock(); });

    // Playback items carry no keys: the project window's key monitor handles the bindings.
    QMenu* playback = bar->addMenu(QStringLiteral("操作"));
    // Each item is named by the raw value of its action, which is how updateEnablement() and
    // updatePlaybackTitles() get from an action back to its item. The action is captured by value
    // because the loop variable is gone when the item is triggered.
    for (KeyboardShortcutActionID action : KeyboardShortcutActions::allCases()) {
        addItem(playback, KeyboardShortcutActions::rawValue(action), KeyboardShortcutActions::title(action), {},
                [this, action] { performPlayback(action); });
        if (action == KeyboardShortcutActionID::stop || action == KeyboardShortcutActionID::nextCueAndStop)
            playback->addSeparator();
    }

    m_windowMenu = bar->addMenu(QStringLiteral("ウインドウ"));
    addItem(m_windowMenu, QStringLiteral("minimize"), QStringLiteral("しまう"), QKeySequence(Qt::CTRL | Qt::Key_M), [] {
        if (QWidget* window = QApplication::activeWindow())
            window->showMinimized();
    });
    // rebuildWindowMenu() appends the window entries below this separator and hides it while there
    // are none.
    m_windowListSeparator = m_windowMenu->addSeparator();

    // Menus show the state of the moment they open.
    for (QMenu* menu : {application, file, edit, view, playback, m_windowMenu})
        connect(menu, &QMenu::aboutToShow, this, &ApplicationCommands::updateEnablement);
    // The check mark and the cue names are read during the rebuild, so it is repeated on opening
    // to pick up changes that came without windowsChanged.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &ApplicationCommands::rebuildWindowMenu);

    // The window manager's close button on the project window asks to quit.
    if (ProjectWindow* window = m_windows.projectWindow())
        connect(window, &ProjectWindow::closeRequested, this, &ApplicationCommands::quit);

    // Called directly once, because the signals that normally start these updates may have fired
    // before there were items to update.
    updatePlaybackTitles();
    updateEnablement();
    rebuildWindowMenu();
    // A filter on the application object sees events before the widgets do, so text inputs in all
    // windows are covered without installing it on each one.
    qApp->installEventFilter(this);
}

// A text field claims Ctrl+Z and Shift+Ctrl+Z for its own undo (it accepts their shortcut
// override), which would leave the project's history behind the field's. Here they are the
// project's undo and redo, which end the editing first so that the typed value is committed as
// a step of its own. So a text input is not asked about those two keys and the menu's shortcuts
// run; should the key press still reach the input (the item is disabled), it is dropped. Every
// other key stays the field's.
bool ApplicationCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget || !TextEditing::isTextInput(widget))
        return false;
    // Both event types that get this far are delivered as QKeyEvent, which makes the cast valid.
    // The combination includes the modifiers, so Ctrl+Z equals the undo shortcut while a plain Z
    // does not and goes on to the field.
    const QKeySequence keys(static_cast<QKeyEvent*>(event)->keyCombination());
    const bool isHistoryKey = std::any_of(m_historyActions.cbegin(), m_historyActions.cend(),
                                          [&keys](const QAction* item) { return item->shortcut() == keys; });
    if (!isHistoryKey)
        return false;
    // Ignoring the override tells Qt that the key is not claimed, so shortcut matching goes on.
    // Returning true in both cases keeps the event from the field, whose own handler would accept
    // it.
    if (event->type() == QEvent::ShortcutOverride)
        event->ignore();
    else
        event->accept();
    return true;
}

QAction* ApplicationCommands::action(const QString& name) const
{
    return m_actions.value(name);
}

// Works out the state afresh on each call and keeps nothing between calls, so it may run at any
// time and in any order with the signals. Items not named here, such as new, open, quit and cut,
// stay enabled as they were created.
void ApplicationCommands::updateEnablement()
{
    // The map is empty until install() has run, and the lookups below would then give null
    // pointers.
    if (m_actions.isEmpty())
        return;
    const CueProjectStore& store = m_services.store;
    const bool isOpen = store.isProjectOpen();
    const bool hasSelectedCue = store.selectedCue().has_value();
    const bool isEditingText = TextEditing::activeTextInput() != nullptr;
    const auto enable = [this](const QString& name, bool enabled) { m_actions.value(name)->setEnabled(enabled); };

    enable(QStringLiteral("closeProject"), isOpen && !m_services.commandState.isPlaying());
    for (const QString& name : {QStringLiteral("save"), QStringLiteral("saveAs"), QStringLiteral("importAudio"),
                                QStringLiteral("newPlaylist")})
        enable(name, isOpen);
    enable(QStringLiteral("undo"), store.canUndo());
    enable(QStringLiteral("redo"), store.canRedo());
    // While a text input is active these two items serve the field, so they stay enabled even when
    // there is no cue to copy or paste.
    enable(QStringLiteral("copy"), isEditingText || store.canCopySelectedCue());
    enable(QStringLiteral("paste"), isEditingText || store.canPasteCue());

    const bool hasCues = !store.project().cues.isEmpty();
    for (KeyboardShortcutActionID action : KeyboardShortcutActions::allCases()) {
        // stop and fadeStop keep this default, so they are offered whatever is selected. The
        // switch has no default label, which lets a compiler warn when an action is added without
        // a rule here.
        bool enabled = true;
        switch (action) {
        case KeyboardShortcutActionID::togglePlayback:
        case KeyboardShortcutActionID::cueAndStop:
        case KeyboardShortcutActionID::cueAndPlay:
        case KeyboardShortcutActionID::fadePlay:
            enabled = hasSelectedCue;
            break;
        case KeyboardShortcutActionID::nextCueAndPlay:
        case KeyboardShortcutActionID::nextCueAndStop:
            enabled = hasCues;
            break;
        case KeyboardShortcutActionID::crossfade:
            enabled = m_services.commandState.canCrossfade();
            break;
        case KeyboardShortcutActionID::stop:
        case KeyboardShortcutActionID::fadeStop:
            break;
        }
        enable(KeyboardShortcutActions::rawValue(action), enabled);
    }
}

void ApplicationCommands::updatePlaybackTitles()
{
    for (KeyboardShortcutActionID action : KeyboardShortcutActions::allCases()) {
        QAction* item = m_actions.value(KeyboardShortcutActions::rawValue(action));
        if (!item)
            continue;
        // The title is built from the action's base title, not from the item's present text, so a
        // new binding replaces the old one. A title ending in （F5） ends in （F6） alone after the
        // change.
        const KeyboardShortcutDefinition binding =
            m_services.shortcutPreferences.definition(action, m_services.store.project());
        item->setText(KeyboardShortcutActions::title(action) + QStringLiteral("（") + binding.displayString() +
                      QStringLiteral("）"));
    }
}

void ApplicationCommands::showProjectWindow()
{
    ProjectWindow* window = m_windows.projectWindow();
    if (!window)
        return;
    // A hidden window is shown before it is brought forward; one that is already visible skips
    // that step.
    if (!window->isVisible())
        window->show();
    ApplicationWindows::bringForward(window);
}

// Only a true result brings up the project window, so a cancelled or failed attempt leaves the
// windows as they were.
bool ApplicationCommands::createProject()
{
    if (!ProjectFileActions::createProject(m_services.session, m_services.prompts))
        return false;
    showProjectWindow();
    return true;
}

bool ApplicationCommands::openProject()
{
    if (!ProjectFileActions::openProject(m_services.session, m_services.prompts))
        return false;
    showProjectWindow();
    return true;
}

// Goes in a fixed order: refuse during playback, ask about unsaved changes, close through the
// session, and reset the window last. Each early return comes before that reset, so the window
// keeps showing the project until closing has succeeded.
void ApplicationCommands::closeProject()
{
    CueProjectStore& store = m_services.store;
    // The menu item is disabled during playback, but this function is public and can be called
    // without the item, so the player is asked here too.
    if (m_services.player.isPlaying())
        return;
    StoreResult closed;
    switch (ProjectFileActions::confirmUnsavedChangesIfNeeded(store, m_services.prompts)) {
    case UnsavedChangesDecision::cancel:
        return;
    case UnsavedChangesDecision::discard:
        closed = m_services.session.discardChangesAndCloseProject();
        break;
    case UnsavedChangesDecision::saveAndClose:
        // A project without a package has no place to be saved to, so saveAs() finds one first. If
        // its panel is cancelled or its write fails, closing is given up and the project stays
        // open.
        if (!store.projectPackageURL() && !saveAs())
            return;
        closed = m_services.session.closeProject();
        break;
    }
    if (!closed) {
        ProjectFileActions::writeError(store, ProjectFileActions::closeError);
        return;
    }
    // The window stays and shows the start screen, as a fresh window would.
    if (ProjectWindow* window = m_windows.projectWindow())
        window->startAfresh();
}

void ApplicationCommands::save()
{
    CueProjectStore& store = m_services.store;
    // saveAs() reports its own write error, so its result needs no handling here.
    if (!store.projectPackageURL()) {
        saveAs();
        return;
    }
    if (!store.save())
        ProjectFileActions::writeError(store, ProjectFileActions::saveError);
}

// Returns false both for a cancelled panel and for a failed write, but reports an error only for
// the latter. closeProject() relies on the false to stop before it closes anything.
bool ApplicationCommands::saveAs()
{
    CueProjectStore& store = m_services.store;
    const std::optional<QString> location = ProjectFileActions::runSaveAsPanel(store, m_services.prompts);
    if (!location)
        return false;
    if (!store.saveProjectAs(*location)) {
        ProjectFileActions::writeError(store, ProjectFileActions::saveError);
        return false;
    }
    return true;
}

// Asks about running playback first and unsaved changes second; declining either leaves the
// application running. m_terminate() is reached only after the session reports success, so a
// failed save does not end the application.
void ApplicationCommands::quit()
{
    CueProjectStore& store = m_services.store;
    if (!ProjectFileActions::confirmStopIfNeeded(m_services.player, m_services.prompts))
        return;
    StoreResult finished;
    switch (ProjectFileActions::confirmUnsavedChangesIfNeeded(store, m_services.prompts)) {
    case UnsavedChangesDecision::cancel:
        return;
    // Either way the session resets the player once the project is put away.
    case UnsavedChangesDecision::discard:
        finished = m_services.session.discardChangesAndCloseProject();
        break;
    case UnsavedChangesDecision::saveAndClose:
        finished = m_services.session.saveProjectAndReset();
        break;
    }
    if (!finished) {
        ProjectFileActions::writeError(store, ProjectFileActions::closeError);
        return;
    }
    m_terminate();
}

void ApplicationCommands::importAudio()
{
    // A value still being typed is committed before the panel opens, and so ahead of the import.
    TextEditing::endTextEditing();
    const QStringList files = ProjectFileActions::runImportPanel(m_services.prompts);
    // An empty list, as left by a cancelled panel, does not reach the store.
    if (!files.isEmpty())
        m_services.store.importAudioFiles(files);
}

void ApplicationCommands::createPlaylist()
{
    TextEditing::endTextEditing();
    m_services.store.createPlaylist();
}

void ApplicationCommands::undo()
{
    // Ending the edit may itself add a step. The undo then takes back the value just typed, not
    // the change before it.
    TextEditing::endTextEditing();
    // The playback session brings an undone gain to the sound.
    if (!m_services.store.undoLastChange())
        ProjectFileActions::writeError(m_services.store, ProjectFileActions::undoError);
}

void ApplicationCommands::redo()
{
    TextEditing::endTextEditing();
    if (!m_services.store.redoLastChange())
        ProjectFileActions::writeError(m_services.store, ProjectFileActions::redoError);
}

// Acts on text inputs only; without one it does nothing, as there is no cut for cues here. The
// slot is called by name, so input classes with no common base for it can all be served.
void ApplicationCommands::cut()
{
    if (QWidget* input = TextEditing::activeTextInput())
        QMetaObject::invokeMethod(input, "cut");
}

void ApplicationCommands::copy()
{
    // invokeMethod() returns false when the input has no such slot, and the selected cue is copied
    // instead. An input with nothing selected still counts as served, so the cue does not slip
    // onto the clipboard in its place.
    if (QWidget* input = TextEditing::activeTextInput(); input && QMetaObject::invokeMethod(input, "copy"))
        return;
    m_services.store.copySelectedCue();
}

void ApplicationCommands::paste()
{
    // The same order as in copy(): an active input takes the paste, and the copied cue is used
    // only when none can.
    if (QWidget* input = TextEditing::activeTextInput(); input && QMetaObject::invokeMethod(input, "paste"))
        return;
    m_services.store.pasteCopiedCue();
}

void ApplicationCommands::toggleClock()
{
    m_windows.clock().toggle();
    // Refreshes the window list at once, without waiting for the menu to open again.
    rebuildWindowMenu();
}

void ApplicationCommands::showAbout()
{
    // With no active window the parent is null, and the box opens as a window of its own.
    AboutPanel::show(QApplication::activeWindow());
}

// Marks the command as coming from the menu and hands it to the command core. The outcome is not
// looked at here.
void ApplicationCommands::performPlayback(KeyboardShortcutActionID action)
{
    m_services.commands.submit(PlaybackCommand::fromAction(action, PlaybackCommandSource::menu));
}

// Replaces only the entries held in m_windowItems, so the minimize item and the separator survive
// each rebuild. windowsChanged can call this before install(), when there is no menu yet.
void ApplicationCommands::rebuildWindowMenu()
{
    if (!m_windowMenu)
        return;
    for (QAction* item : std::as_const(m_windowItems)) {
        m_windowMenu->removeAction(item);
        // removeAction() does not delete the item. Deletion waits for the event loop because the
        // item may be the one whose triggered() is still running, if bringing its window forward
        // leads to a rebuild.
        item->deleteLater();
    }
    m_windowItems.clear();
    const QList<QWidget*> windows = m_windows.openWindows();
    m_windowListSeparator->setVisible(!windows.isEmpty());
    for (QWidget* window : windows) {
        // windowTitle() returns Qt's "[*]" modification placeholder as written, so a title
        // "Show[*]" is listed as "Show".
        QString title = window->windowTitle().remove(QStringLiteral("[*]"));
        // Trim editors get their cue's name appended, which tells several of them apart. If the
        // store no longer has the cue, the plain title is used.
        if (auto* editor = qobject_cast<TrimEditorWindow*>(window))
            if (const std::optional<Cue> cue = m_services.store.cue(editor->cueID()))
                title += QStringLiteral(" — ") + cue->name;
        QAction* item = m_windowMenu->addAction(title);
        item->setCheckable(true);
        item->setChecked(window == QApplication::activeWindow());
        // The guarded pointer becomes null if the window is destroyed while its entry is still in
        // the menu; a raw pointer would dangle.
        QPointer<QWidget> target(window);
        connect(item, &QAction::triggered, this, [target] { ApplicationWindows::bringForward(target); });
        m_windowItems.append(item);
    }
}

} // namespace quorvel::ui
