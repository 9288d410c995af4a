#pragma once

#include "KeyboardControlFeedback.h"
#include "KeyboardShortcutActionID.h"

#include <QObject>

#include <optional>

namespace quorvel {
class PlaybackScheduler;
}

namespace quorvel::ui {

// The window's keyboard flash: which transport button draws pressed for a moment after its
// command came from the keyboard. None except for a short time after each key command.
class KeyboardControlFeedbackFlash : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<quorvel::KeyboardControlFeedback> keyboardControlFeedback READ keyboardControlFeedback
                   NOTIFY keyboardControlFeedbackChanged)

public:
    // How long a key command lights its button, in seconds.
    static constexpr double flashDuration = 0.18;

    // `scheduler` runs the clearing; it must outlive the clearings this object schedules.
    explicit KeyboardControlFeedbackFlash(PlaybackScheduler& scheduler, QObject* parent = nullptr);

    std::optional<KeyboardControlFeedback> keyboardControlFeedback() const { return m_value; }

    // Lights the button of `action` (togglePlayback lights pause while something plays). The
    // clearing compares before it clears, so a newer command keeps its own value for its own
    // time, and a repeated press of the same command does not prolong the flash.
    void flash(KeyboardShortcutActionID action, bool isPlaying);

signals:
    void keyboardControlFeedbackChanged();

private:
    void setValue(std::optional<KeyboardControlFeedback> value);

    PlaybackScheduler& m_scheduler;
    std::optional<KeyboardControlFeedback> m_value;
};

} // namespace quorvel::ui
