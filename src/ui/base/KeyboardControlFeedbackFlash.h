#pragma once

#include "KeyboardControlFeedback.h"
#include "KeyboardShortcutActionID.h"
#include "PlaybackCommandOutcome.h"

#include <QObject>

#include <optional>

namespace quorvel {
class PlaybackCommandCore;
class PlaybackScheduler;
} // namespace quorvel

namespace quorvel::ui {

// The window's command flash: which transport button draws pressed for a moment after its
// command came, from the keyboard, a menu, the button itself or a remote control. A command the
// GO guard held back lights its button as ignored instead. None except for a short time after
// each command.
class KeyboardControlFeedbackFlash : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<quorvel::KeyboardControlFeedback> keyboardControlFeedback READ keyboardControlFeedback
                   NOTIFY keyboardControlFeedbackChanged)

public:
    // How long a command lights its button, in seconds.
    static constexpr double flashDuration = 0.18;

    // `scheduler` runs the clearing; it must outlive the clearings this object schedules.
    explicit KeyboardControlFeedbackFlash(PlaybackScheduler& scheduler, QObject* parent = nullptr);

    std::optional<KeyboardControlFeedback> keyboardControlFeedback() const { return m_value; }
    // The lit button's command was held back by the GO guard.
    bool isIgnored() const { return m_isIgnored; }

    // Lights the button of `action` (togglePlayback lights pause while something plays). The
    // clearing compares before it clears, so a newer command keeps its own value for its own
    // time, and a repeated press of the same command does not prolong the flash.
    void flash(KeyboardShortcutActionID action, bool isPlaying);
    // Lights `button`, as ignored when the GO guard held its command back.
    void flash(KeyboardControlFeedback button, bool ignored);
    // Lights the button of every command the core handles.
    void follow(PlaybackCommandCore& commands);

signals:
    void keyboardControlFeedbackChanged();

private:
    void setValue(std::optional<KeyboardControlFeedback> value, bool ignored);

    PlaybackScheduler& m_scheduler;
    std::optional<KeyboardControlFeedback> m_value;
    bool m_isIgnored = false;
};

} // namespace quorvel::ui
