// Cue and master gain of the loaded cue, and the peak meters.
#include "AudioPlaybackController.h"

#include "AudioFilePlayer.h"
#include "DecibelScale.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr float silence = MeterLevels::silence;
// Smaller moves are not published, so that a steady signal does not redraw the meters.
constexpr float publishingStep = 0.5f;

float withGain(float level, float gain)
{
    return DecibelScale::levelWithGain(level, gain, silence);
}

float published(float current, float measured)
{
    return std::abs(measured - current) >= publishingStep ? measured : current;
}

} // namespace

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
    MeterLevels measured;
    measured.leftPre = withGain(left, m_activeCueVolume);
    measured.rightPre = withGain(right, m_activeCueVolume);
    measured.leftPost = withGain(measured.leftPre, m_activeMasterVolume);
    measured.rightPost = withGain(measured.rightPre, m_activeMasterVolume);
    MeterLevels next = m_meterLevels;
    next.leftPre = published(next.leftPre, measured.leftPre);
    next.rightPre = published(next.rightPre, measured.rightPre);
    next.leftPost = published(next.leftPost, measured.leftPost);
    next.rightPost = published(next.rightPost, measured.rightPost);
    setMeterLevels(next);
}

} // namespace quorvel
