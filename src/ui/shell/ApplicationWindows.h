#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>

class QWidget;

namespace quorvel::ui {

struct ApplicationServices;
class CurrentClockWindowController;
class ProjectWindow;
class RemoteControlWindow;
class SettingsWindow;
class TrimEditorWindow;

// The windows of the application besides its menus: the project window, one trim editor per
// cue (brought forward when it is already open), the settings window, the remote control window
// and the clock. The
// windows other than the project window are made when first asked for.
class ApplicationWindows : public QObject {
    Q_OBJECT

public:
    explicit ApplicationWindows(ApplicationServices& services, QObject* parent = nullptr);
    ~ApplicationWindows() override;

    void setProjectWindow(ProjectWindow* window);
    ProjectWindow* projectWindow() const { return m_projectWindow; }

    // Opens the cue's trim editor, or brings its open one forward.
    TrimEditorWindow* showTrimEditor(const QUuid& cueID);
    TrimEditorWindow* trimEditor(const QUuid& cueID) const;

    SettingsWindow* showSettings();
    SettingsWindow* settingsWindow() const;

    // The window "リモート操作", made on first use.
    RemoteControlWindow* showRemoteControl();
    RemoteControlWindow* remoteControlWindow() const;
    // Adds the sections of the remote controls the application runs (OSC, MIDI) to the remote
    // control window when it is made.
    void setRemoteSections(std::function<void(RemoteControlWindow&)> addSections);

    // The one clock controller, made on first use.
    CurrentClockWindowController& clock();

    // Every window of the application that is open now: the project window, the trim editors in
    // the order they were opened, the settings window, the remote control window, the clock.
    QList<QWidget*> openWindows() const;

    // Brings a window forward and gives it the keyboard.
    static void bringForward(QWidget* window);

signals:
    void windowsChanged();

private:
    ApplicationServices& m_services;
    QPointer<ProjectWindow> m_projectWindow;
    // Open trim editors in the order they were opened. Each leaves the list as it is destroyed,
    // found by its object address (the window is half destroyed by then).
    struct OpenTrimEditor {
        const QObject* object;
        TrimEditorWindow* window;
    };
    QList<OpenTrimEditor> m_trimEditors;
    QPointer<SettingsWindow> m_settingsWindow;
    QPointer<RemoteControlWindow> m_remoteControlWindow;
    std::function<void(RemoteControlWindow&)> m_addRemoteSections;
    std::unique_ptr<CurrentClockWindowController> m_clock;
};

} // namespace quorvel::ui
