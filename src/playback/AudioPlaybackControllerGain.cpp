// Cue and master gain of the loaded cue, and the peak meters.
#include "AudioPlaybackController.h"

#include "AudioFilePlayer.h"
#include "MeterReading.h"

#include <algorithm>

namespace quorvel {

void AudioPlaybackController::updateCueGain(const QUuid& cueID, double cueVolume, double masterVolume)
{
    if (m_currentCueID != cueID)
        return;
    m_activeCueVolume = float(std::clamp(cueVolume, 0.0, maximumCueVolume));
    m_activeMasterVolume = float(std::clamp(masterVolume, 0.0, 1.0));
    m_targetVolume = float(std::max(cueVolume * masterVolume, 0.0));
    if (m_player)
        m_player->setVolume(m_targetVolume);
}

void AudioPlaybackController::updateMasterGain(double masterVolume)
{
    m_activeMasterVolume = float(std::clamp(masterVolume, 0.0, 1.0));
    m_targetVolume = std::max(m_activeCueVolume * m_activeMasterVolume, 0.0f);
    if (m_player)
        m_player->setVolume(m_targetVolume);
}

void AudioPlaybackController::updateMeterLevels()
{
    if (!m_player || !m_meterUpdatesEnabled)
        return;
    m_player->updateMeters();
    const float left = m_player->peakPowerForChannel(0);
    const float right = m_player->numberOfChannels() >= 2 ? m_player->peakPowerForChannel(1) : left;
    setMeterLevels(MeterReading::next(m_meterLevels, left, right, m_activeCueVolume, m_activeMasterVolume));
}

} // namespace quorvel
