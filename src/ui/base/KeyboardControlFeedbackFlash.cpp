/*
 * Holds at most one lit button, set by a direct call or by the core's feedback signal, and
 * schedules a clearing for each flash. Both ways end in setValue, which signals real changes only.
 */
#include "KeyboardControlFeedbackFlash.h"

#include "PlaybackCommandCore.h"
#include "PlaybackScheduler.h"

#include <QPointer>

namespace quorvel::ui {

KeyboardControlFeedbackFlash::KeyboardControlFeedbackFlash(PlaybackScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
}

void KeyboardControlFeedbackFlash::flash(KeyboardShortcutActionID action, bool isPlaying)
{
    flash(quorvel::keyboardControlFeedback(action, isPlaying), false);
}

void KeyboardControlFeedbackFlash::flash(KeyboardControlFeedback button, bool ignored)
{
    setValue(button, ignored);
    // Not cancelled by a later command: each clearing checks the value itself, and a window
    // closed in between is simply gone.
    m_scheduler.schedule(flashDuration, [self = QPointer(this), button, ignored] {
        // A button lit at 0 s and again at 0.1 s goes out at 0.18 s. A different one lit at 0.1 s
        // fails this comparison at 0.18 s and lasts until 0.28 s.
        if (self && self->m_value == button && self->m_isIgnored == ignored)
            self->setValue(std::nullopt, false);
    });
}

void KeyboardControlFeedbackFlash::follow(PlaybackCommandCore& commands)
{
    // Passing this as the context ends the connection when the flash is destroyed.
    connect(&commands, &PlaybackCommandCore::commandFeedback, this,
            [this](KeyboardControlFeedback button, PlaybackCommandOutcome outcome) {
                flash(button, outcome == PlaybackCommandOutcome::ignoredByGoGuard);
            });
}

void KeyboardControlFeedbackFlash::setValue(std::optional<KeyboardControlFeedback> value, bool ignored)
{
    if (m_value == value && m_isIgnored == ignored)
        return;
    m_value = value;
    m_isIgnored = ignored;
    emit keyboardControlFeedbackChanged();
}

} // namespace quorvel::ui
