/*
 * Creates the application's secondary windows on demand, raises them and deletes them at the end;
 * the project window is only referenced. Requests come from outside or from the workspace's
 * signals, which setProjectWindow routes here. Settings and remote control sit in QPointers that
 * turn null when the window dies, so the next request builds a new one. Trim editors are plain
 * pointers in a list, kept valid by each editor's destroyed signal.
 */
#include "ApplicationWindows.h"

#include "AboutPanel.h"
#include "ApplicationServices.h"
#include "ContentView.h"
#include "CueInspectorView.h"
#include "CurrentClockWindowController.h"
#include "ProjectWindow.h"
#include "RemoteControlWindow.h"
#include "SettingsWindow.h"
#include "TrimEditorWindow.h"
#include "WorkspaceContainer.h"

namespace quorvel::ui {

ApplicationWindows::ApplicationWindows(ApplicationServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
}

ApplicationWindows::~ApplicationWindows()
{
    // Iterates over a copy because each delete fires the destroyed handler from showTrimEditor,
    // which removes that entry from m_trimEditors during the loop.
    const QList<OpenTrimEditor> editors = m_trimEditors;
    for (const OpenTrimEditor& editor : editors)
        delete editor.window;
    delete m_settingsWindow.data();
    delete m_remoteControlWindow.data();
}

void ApplicationWindows::setProjectWindow(ProjectWindow* window)
{
    // Null is accepted: it drops the reference and still emits windowsChanged. A non-null window
    // gets a new inspector and new connections on every call, so pass each window once.
    m_projectWindow = window;
    if (window) {
        // The workspace's inspector opens trim editors here, its clock opens the fullscreen clock
        // and its logo button the About panel.
        ContentView* content = window->workspace()->contentView();
        auto* inspector = new CueInspectorView(m_services);
        connect(inspector, &CueInspectorView::trimEditorRequested, this, &ApplicationWindows::showTrimEditor);
        content->setInspector(inspector);
        connect(content, &ContentView::fullscreenClockRequested, this, [this] { clock().showFullscreen(); });
        connect(content, &ContentView::aboutRequested, window, [window] { AboutPanel::show(window); });
    }
    emit windowsChanged();
}

TrimEditorWindow* ApplicationWindows::showTrimEditor(const QUuid& cueID)
{
    TrimEditorWindow* editor = trimEditor(cueID);
    if (!editor) {
        editor = new TrimEditorWindow(m_services, cueID);
        // The address is taken as a QObject while the editor is whole; the handler below only
        // compares it and never dereferences it.
        const QObject* object = editor;
        m_trimEditors.append({object, editor});
        connect(editor, &QObject::destroyed, this, [this, object] {
            // The entry goes before the signal, so a listener that calls openWindows() cannot
            // reach the dying editor.
            m_trimEditors.removeIf([object](const OpenTrimEditor& open) { return open.object == object; });
            emit windowsChanged();
        });
        // Shown before the signal, because openWindows() lists visible windows only.
        editor->show();
        emit windowsChanged();
    }
    bringForward(editor);
    return editor;
}

TrimEditorWindow* ApplicationWindows::trimEditor(const QUuid& cueID) const
{
    for (const OpenTrimEditor& editor : m_trimEditors)
        if (editor.window->cueID() == cueID)
            return editor.window;
    return nullptr;
}

SettingsWindow* ApplicationWindows::showSettings()
{
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindow(m_services);
        emit windowsChanged();
    }
    m_settingsWindow->show();
    bringForward(m_settingsWindow);
    return m_settingsWindow;
}

SettingsWindow* ApplicationWindows::settingsWindow() const
{
    return m_settingsWindow;
}

RemoteControlWindow* ApplicationWindows::showRemoteControl()
{
    if (!m_remoteControlWindow) {
        m_remoteControlWindow = new RemoteControlWindow(m_services);
        // Runs once per window built, so setRemoteSections must come before the first
        // showRemoteControl; a later call leaves an existing window as it is.
        if (m_addRemoteSections)
            m_addRemoteSections(*m_remoteControlWindow);
        emit windowsChanged();
    }
    m_remoteControlWindow->show();
    bringForward(m_remoteControlWindow);
    return m_remoteControlWindow;
}

void ApplicationWindows::setRemoteSections(std::function<void(RemoteControlWindow&)> addSections)
{
    m_addRemoteSections = std::move(addSections);
}

RemoteControlWindow* ApplicationWindows::remoteControlWindow() const
{
    return m_remoteControlWindow;
}

CurrentClockWindowController& ApplicationWindows::clock()
{
    if (!m_clock)
        m_clock = std::make_unique<CurrentClockWindowController>(m_services.settings, m_services.scheduler);
    return *m_clock;
}

QList<QWidget*> ApplicationWindows::openWindows() const
{
    QList<QWidget*> windows;
    const auto addIfOpen = [&](QWidget* window) {
        // Null and hidden windows are skipped, while a minimized one counts as open because Qt
        // still reports it visible.
        if (window && window->isVisible())
            windows.append(window);
    };
    addIfOpen(m_projectWindow);
    for (const OpenTrimEditor& editor : m_trimEditors)
        addIfOpen(editor.window);
    addIfOpen(m_settingsWindow);
    addIfOpen(m_remoteControlWindow);
    // Tests the member instead of calling clock(), which would create the controller just by
    // asking.
    if (m_clock)
        addIfOpen(m_clock->window());
    return windows;
}

void ApplicationWindows::bringForward(QWidget* window)
{
    if (!window)
        return;
    // Raising and activating do not restore a minimized window, so that comes first.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace quorvel::ui
