#pragma once

#include "PlaybackScheduler.h"

#include <QObject>
#include <QSize>

#include <memory>

class QSettings;
class QWidget;

namespace quorvel::ui {

class FullscreenClockColorSetting;
class FullscreenClockView;

// Shows the clock window and puts it into full screen, and takes it out again. The application
// makes one on first use and keeps it to the end; the window is made on the first show and then
// reused: closing it only hides it. Main thread only.
//
// Entering full screen waits a short moment after the window is shown, and a hide or a newer
// show cancels that wait. A hide while in full screen leaves full screen first and hides the
// window once that has happened; a user who leaves full screen (Escape) keeps the window open.
class CurrentClockWindowController : public QObject {
    Q_OBJECT

public:
    static constexpr double fullscreenEntryDelay = 0.15;
    static constexpr QSize initialWindowSize{960, 540};

    // `settings` and `scheduler` must outlive the controller.
    CurrentClockWindowController(QSettings& settings, PlaybackScheduler& scheduler, QObject* parent = nullptr);
    ~CurrentClockWindowController() override;

    // Makes the window if needed, brings it to the front and enters full screen shortly after.
    void showFullscreen();
    // Leaves full screen if needed, then hides the window.
    void hideFullscreen();
    // The menu command: hides a window that is visible, else shows.
    void toggle();

    // None before the first show.
    QWidget* window() const;
    FullscreenClockColorSetting& colorSetting() const { return *m_colorSetting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createWindow();
    void cancelPendingFullscreen();
    void leaveFullscreen();
    void windowDidExitFullScreen();

    PlaybackScheduler& m_scheduler;
    FullscreenClockColorSetting* m_colorSetting;
    std::unique_ptr<FullscreenClockView> m_window;
    PlaybackScheduler::TaskId m_pendingFullscreenTask = PlaybackScheduler::noTask;
    bool m_hideAfterExitingFullscreen = false;
};

} // namespace quorvel::ui
