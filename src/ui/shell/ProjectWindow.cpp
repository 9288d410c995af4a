/*
 * Switches one window between the start screen and the workspace, following the store's signals
 * rather than the results of its own actions. updateContent() is the central step: it picks the
 * page, the minimum size, the errors to show and the title, and lets the frame rule decide whether
 * the window is moved or expanded. Keys matched by the monitor become commands for the command
 * core. Closing is only reported through a signal, and the first show and first paint are
 * announced once each.
 */
#include "ProjectWindow.h"

#include "ApplicationServices.h"
#include "AudioPlaybackController.h"
#include "CueKeyboardShortcutMonitor.h"
#include "CueProjectStore.h"
#include "KeyboardControlFeedbackFlash.h"
#include "KeyboardShortcutPreferences.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"
#include "ProjectFileActions.h"
#include "ProjectStartView.h"
#include "WindowErrorAlert.h"
#include "ContentView.h"
#include "WorkspaceContainer.h"

#include <QCloseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

namespace quorvel::ui {

// The start view and the workspace get no parent here; the stacked widget takes them over when
// they are added as pages. The other helpers are handed this window.
ProjectWindow::ProjectWindow(ApplicationServices& services, QWidget* parent)
    : QMainWindow(parent)
    , m_services(services)
    , m_pages(new QStackedWidget(this))
    , m_startView(new ProjectStartView)
    , m_workspace(new WorkspaceContainer(services))
    , m_errorAlert(new WindowErrorAlert(services.store, services.player, services.prompts, this))
    , m_keyboardFlash(new KeyboardControlFeedbackFlash(services.scheduler, this))
    , m_keyMonitor(new CueKeyboardShortcutMonitor(
          this, services.shortcutPreferences.globalBindings(),
          [this](KeyboardShortcutActionID action) { handleKeyboardShortcut(action); }, this))
{
    setObjectName(identifier);
    m_pages->addWidget(m_startView);
    m_pages->addWidget(m_workspace);
    // The feedback object is given to the player sections before it starts following the commands.
    m_workspace->contentView()->installPlayerSections(*m_keyboardFlash);
    // Whichever way a command came (keys, menus, buttons, remote controls), its button lights.
    m_keyboardFlash->follow(services.commands);
    setCentralWidget(m_pages);
    resize(startMinimumWidth, startMinimumHeight);

    // The start screen's buttons create or open in this window; their results need no handling,
    // the window follows the store.
    connect(m_startView, &ProjectStartView::createProjectRequested, this,
            [this] { ProjectFileActions::createProject(m_services.session, m_services.prompts); });
    connect(m_startView, &ProjectStartView::openProjectRequested, this,
            [this] { ProjectFileActions::openProject(m_services.session, m_services.prompts); });

    // The keys follow the bindings as soon as they are saved.
    connect(&m_services.shortcutPreferences, &KeyboardShortcutPreferences::globalBindingsChanged, this, [this] {
        // Passes the complete new set of bindings together with the same handler that the monitor
        // was built with.
        m_keyMonitor->update(m_services.shortcutPreferences.globalBindings(),
                             [this](KeyboardShortcutActionID action) { handleKeyboardShortcut(action); });
    });

    CueProjectStore& store = m_services.store;
    connect(&store, &CueProjectStore::isProjectOpenChanged, this, &ProjectWindow::updateContent);
    connect(&store, &CueProjectStore::hasUnsavedChangesChanged, this, &ProjectWindow::updateTitle);
    connect(&store, &CueProjectStore::projectChanged, this, &ProjectWindow::updateTitle);
    connect(&store, &CueProjectStore::projectPackageURLChanged, this, &ProjectWindow::updateTitle);
    // The signals report only later changes, so the present state is applied once by hand. The
    // window is not visible yet, so this call moves nothing.
    updateContent();
}

ProjectWindow::~ProjectWindow() = default;

bool ProjectWindow::isShowingWorkspace() const
{
    return m_pages->currentWidget() == m_workspace;
}

// Resets the frame rule first, so that the update below is judged as for a new window. The size
// goes back to the start size only if the store really has no project open. A hidden window is
// left alone, because showEvent() consults the rule when it appears.
void ProjectWindow::startAfresh()
{
    m_frameRule.startAfresh();
    if (!m_services.store.isProjectOpen())
        resize(startMinimumWidth, startMinimumHeight);
    if (isVisible())
        applyFrameAction(m_frameRule.update(m_services.store.isProjectOpen()));
}

// Only submits the command, marked as coming from the keyboard; no button is lit here.
void ProjectWindow::handleKeyboardShortcut(KeyboardShortcutActionID action)
{
    m_services.commands.submit(PlaybackCommand::fromAction(action, PlaybackCommandSource::keyboard));
}

void ProjectWindow::updateContent()
{
    const bool isOpen = m_services.store.isProjectOpen();
    // The cast is needed because the two page types have no common pointer type for the
    // conditional expression.
    m_pages->setCurrentWidget(isOpen ? static_cast<QWidget*>(m_workspace) : m_startView);
    // Qt enlarges a window that is smaller than its new minimum, so opening a project can already
    // resize it here, before the frame rule is asked.
    if (isOpen)
        setMinimumSize(WorkspaceContainer::minimumWidth, WorkspaceContainer::minimumHeight);
    else
        setMinimumSize(startMinimumWidth, startMinimumHeight);
    // Player errors are included only while the workspace is showing.
    m_errorAlert->setIncludesPlayerErrors(isOpen);
    updateTitle();
    // While the window is hidden the rule is not consulted; showEvent() does it, when there is
    // something to place.
    if (isVisible())
        applyFrameAction(m_frameRule.update(isOpen));
}

void ProjectWindow::updateTitle()
{
    // "[*]" is where the window shows its unsaved mark.
    setWindowTitle(m_services.store.projectWindowTitle() + QStringLiteral("[*]"));
    // Qt shows or hides the mark at the "[*]" placeholder, so the title must contain it before the
    // window is flagged as modified.
    setWindowModified(m_services.store.hasUnsavedChanges());
}

// Either fills the available screen area or centres the window at its present size; without a
// screen or an action it does nothing.
void ProjectWindow::applyFrameAction(ProjectWindowFrameRule::Action action)
{
    QScreen* screen = this->screen();
    if (action == ProjectWindowFrameRule::Action::none || !screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame the window manager adds around the contents, once the window has one.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    if (action == ProjectWindowFrameRule::Action::expand) {
        // setGeometry() places the contents without the frame, so the frame's margins are taken
        // off first. With 1920 x 1040 available at 0,0 and a frame of 30 above and 1 on the other
        // sides, the contents get 1918 x 1009 at 1,30.
        setGeometry(available.marginsRemoved(frame));
        return;
    }
    // move() places the outer frame, unlike setGeometry(), so here the frame rectangle is centred
    // and its corner used.
    QRect frameRect = frameGeometry();
    frameRect.moveCenter(available.center());
    move(frameRect.topLeft());
}

// Each show event consults the frame rule, but firstShown is queued only once. The flag is set
// before queuing, so another show before the timer fires does not send it twice.
void ProjectWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    applyFrameAction(m_frameRule.update(m_services.store.isProjectOpen()));
    if (!m_wasShown) {
        m_wasShown = true;
        // After the show has completed, so that the menus are in place.
        QTimer::singleShot(0, this, &ProjectWindow::firstShown);
    }
}

void ProjectWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    // Later repaints skip this, so the signal goes out once in the window's lifetime.
    if (!m_wasPainted) {
        m_wasPainted = true;
        // The window paints itself before its children in one pass: queued, this runs once the
        // whole window has been painted.
        QTimer::singleShot(0, this, &ProjectWindow::firstPainted);
    }
}

// Ignoring the event keeps the window open, whether the close came from the window manager or from
// close() in code, which then returns false. What happens next is up to whoever receives
// closeRequested.
void ProjectWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit closeRequested();
}

} // namespace quorvel::ui
