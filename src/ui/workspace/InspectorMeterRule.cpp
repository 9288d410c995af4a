/*
 * Switches the player's metering along with the inspector, at once except when a hidden inspector
 * is shown again. At most one delayed start is pending: both entry points cancel m_pending first,
 * so hiding the inspector soon after showing it leaves metering off.
 */
#include "InspectorMeterRule.h"

#include "AudioPlaybackController.h"

namespace quorvel::ui {

InspectorMeterRule::InspectorMeterRule(AudioPlaybackController& player, PlaybackScheduler& scheduler)
    : m_player(player)
    , m_scheduler(scheduler)
{
}

InspectorMeterRule::~InspectorMeterRule()
{
    // The scheduled task captures this, so it must not run after the object is gone.
    m_scheduler.cancel(m_pending);
}

void InspectorMeterRule::appear(bool showsInspector)
{
    m_scheduler.cancel(m_pending);
    m_pending = PlaybackScheduler::noTask;
    m_showsInspector = showsInspector;
    m_player.setMeterUpdatesEnabled(showsInspector);
    if (showsInspector && m_player.isPlaying())
        m_player.updateState();
}

void InspectorMeterRule::inspectorShownChanged(bool showsInspector)
{
    m_showsInspector = showsInspector;
    m_scheduler.cancel(m_pending);
    m_pending = PlaybackScheduler::noTask;
    if (!showsInspector) {
        m_player.setMeterUpdatesEnabled(false);
        return;
    }
    m_pending = m_scheduler.schedule(resumeDelay, [this] {
        // Forgotten first, because a task already running is no longer one to cancel.
        m_pending = PlaybackScheduler::noTask;
        if (m_showsInspector)
            enableMeters();
    });
}

void InspectorMeterRule::enableMeters()
{
    m_player.setMeterUpdatesEnabled(true);
    if (m_player.isPlaying())
        m_player.updateState();
}

} // namespace quorvel::ui
