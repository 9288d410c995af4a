// Cue and master gain of the loaded cue, and the peak meters.
#include "AudioPlaybackController.h"

namespace quorvel {

void AudioPlaybackController::updateCueGain(const QUuid& cueID, double cueVolume, double masterVolume)
{
    if (m_currentCueID != cueID)
        return;
    m_loaded.setGains(cueVolume, masterVolume);
    m_loaded.applyTargetVolume();
    if (!m_loaded.followerCue())
        applyFollowerVolume();  // the next pass of a repeat plays at the new gain
}

void AudioPlaybackController::updateMasterGain(double masterVolume)
{
    m_loaded.setMasterGain(masterVolume);
    m_loaded.applyTargetVolume();
    applyFollowerVolume();
}

void AudioPlaybackController::updateMeterLevels()
{
    if (!m_loaded.player() || !m_meterUpdatesEnabled)
        return;
    setMeterLevels(m_loaded.nextMeterLevels(m_meterLevels));
}

} // namespace quorvel
