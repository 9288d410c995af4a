#include "ControlPressTracker.h"

namespace quorvel::ui {

ControlPressTracker::ControlPressTracker(Trigger trigger)
    : m_trigger(trigger)
{
}

bool ControlPressTracker::press(bool inside)
{
    if (!inside || m_isTracking)
        return false;
    m_isTracking = true;
    m_isPressed = true;
    if (m_trigger == Trigger::onPress && !m_didTrigger) {
        m_didTrigger = true;
        return true;
    }
    return false;
}

void ControlPressTracker::move(bool inside)
{
    if (!m_isTracking)
        return;
    // A press that fires at once stays pressed wherever the pointer goes until it is released.
    if (m_trigger == Trigger::onReleaseInside)
        m_isPressed = inside;
}

bool ControlPressTracker::release(bool inside)
{
    const bool fires = m_isTracking && m_trigger == Trigger::onReleaseInside && inside;
    cancel();
    return fires;
}

void ControlPressTracker::cancel()
{
    m_isTracking = false;
    m_isPressed = false;
    m_didTrigger = false;
}

} // namespace quorvel::ui
