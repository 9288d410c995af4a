#include "KeyboardControlFeedbackFlash.h"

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
    const KeyboardControlFeedback value = quorvel::keyboardControlFeedback(action, isPlaying);
    setValue(value);
    // Not cancelled by a later press: each clearing checks the value itself, and a window closed
    // in between is simply gone.
    m_scheduler.schedule(flashDuration, [self = QPointer(this), value] {
        if (self && self->m_value == value)
            self->setValue(std::nullopt);
    });
}

void KeyboardControlFeedbackFlash::setValue(std::optional<KeyboardControlFeedback> value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit keyboardControlFeedbackChanged();
}

} // namespace quorvel::ui
