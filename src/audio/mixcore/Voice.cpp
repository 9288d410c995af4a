#include "Voice.h"

#include <algorithm>
#include <cmath>

namespace quorvel::audio {

Voice::Voice(int ringFrames) : m_ring(ringFrames) {}

void Voice::apply(const MixerCommand& command) noexcept
{
    switch (command.type) {
    case MixerCommand::Type::play:
        m_playing = true;
        break;
    case MixerCommand::Type::pause:
        m_playing = false;
        break;
    case MixerCommand::Type::setVolume:
        m_gain.rampTo(command.volume, command.rampFrames);
        m_volumeSerial = command.serial;
        if (!m_gain.isRamping())
            m_telemetry.publishSettledVolume(m_volumeSerial);
        break;
    case MixerCommand::Type::seek:
        m_generation = command.generation;
        m_framesSinceOrigin = 0;
        m_telemetry.publishPosition(m_generation, 0);
        break;
    case MixerCommand::Type::armEnd:
        m_endArmed = true;
        m_endGeneration = command.generation;
        m_endFrame = std::uint64_t(std::max<std::int64_t>(command.frame, 0));
        m_endRampFrames = std::uint64_t(std::max<std::int64_t>(command.rampFrames, 0));
        break;
    case MixerCommand::Type::attach:
    case MixerCommand::Type::detach:
        break;  // the mixer's business
    }
}

void Voice::render(float* out, int frames, int channels) noexcept
{
    if (!m_playing) {
        discardStale();
        return;
    }
    float peakLeft = 0.0f;
    float peakRight = 0.0f;
    int done = 0;
    while (done < frames) {
        const SampleRing::Region region = m_ring.peek(m_generation);
        if (region.frames == 0) {
            if (!region.ended && !region.waiting)
                m_telemetry.addUnderrunFrames(std::uint64_t(frames - done));
            break;
        }
        const int count = std::min(frames - done, region.frames);
        const float* in = region.data;
        float* target = out + std::size_t(done) * std::size_t(channels);
        for (int i = 0; i < count; ++i) {
            const float left = in[2 * i];
            const float right = in[2 * i + 1];
            peakLeft = std::max(peakLeft, std::fabs(left));
            peakRight = std::max(peakRight, std::fabs(right));
            const float gain = float(m_gain.next() * endFactor(m_framesSinceOrigin + std::uint64_t(i)));
            if (channels >= 2) {
                target[i * channels] += left * gain;
                target[i * channels + 1] += right * gain;
            } else {
                target[i] += 0.5f * (left + right) * gain;
            }
        }
        m_ring.consume(count);
        m_framesSinceOrigin += std::uint64_t(count);
        done += count;
    }
    m_telemetry.raisePeak(0, peakLeft);
    m_telemetry.raisePeak(1, peakRight);
    m_telemetry.publishPosition(m_generation, m_framesSinceOrigin);
    if (!m_gain.isRamping())
        m_telemetry.publishSettledVolume(m_volumeSerial);
    finishIfEnded();
}

double Voice::endFactor(std::uint64_t frame) const noexcept
{
    if (!m_endArmed || m_endGeneration != m_generation)
        return 1.0;
    if (frame >= m_endFrame)
        return 0.0;
    const std::uint64_t left = m_endFrame - frame;
    // Like a gain ramp started m_endRampFrames before the end: frame k of it has (length - k) / length.
    return left >= m_endRampFrames ? 1.0 : double(left) / double(m_endRampFrames);
}

void Voice::finishIfEnded() noexcept
{
    // Checked after the block too, so the end is marked in the block that played the last frame.
    if (m_ring.peek(m_generation).ended) {
        m_playing = false;
        m_telemetry.publishEnd(m_generation);
    }
}

void Voice::discardStale() noexcept
{
    (void)m_ring.fill(m_generation);
}

bool Voice::hasInputFor(int frames) noexcept
{
    if (!m_playing) {
        discardStale();
        return true;
    }
    const SampleRing::Fill fill = m_ring.fill(m_generation);
    return fill.endReached || fill.frames >= std::uint64_t(frames);
}

int Voice::framesReady(int frames) noexcept
{
    if (!m_playing)
        return frames;
    const SampleRing::Fill fill = m_ring.fill(m_generation);
    return fill.endReached ? frames : int(std::min<std::uint64_t>(fill.frames, std::uint64_t(frames)));
}

} // namespace quorvel::audio
