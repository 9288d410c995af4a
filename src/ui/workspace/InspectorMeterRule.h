#pragma once

#include "PlaybackScheduler.h"

namespace quorvel {
class AudioPlaybackController;
}

namespace quorvel::ui {

// The meters live in the inspector, so the player meters only while it is shown. Hiding it stops
// metering at once; showing it starts metering again a moment later (once the inspector is in
// place), if it is still shown then.
class InspectorMeterRule {
public:
    static constexpr double resumeDelay = 0.35;

    InspectorMeterRule(AudioPlaybackController& player, PlaybackScheduler& scheduler);
    ~InspectorMeterRule();
    InspectorMeterRule(const InspectorMeterRule&) = delete;
    InspectorMeterRule& operator=(const InspectorMeterRule&) = delete;

    // When the workspace appears: metering follows the inspector at once.
    void appear(bool showsInspector);
    void inspectorShownChanged(bool showsInspector);

private:
    void enableMeters();

    AudioPlaybackController& m_player;
    PlaybackScheduler& m_scheduler;
    PlaybackScheduler::TaskId m_pending = PlaybackScheduler::noTask;
    bool m_showsInspector = false;
};

} // namespace quorvel::ui
