#include "Voice.h"

#include <algorithm>
#include <cmath>

namespace quorvel::audio {

namespace {
// Adds one stereo frame with `gain` to a frame of the output: its first two channels, or both
// halves averaged into a mono output.
inline void addFrame(float* target, int channels, float left, float right, float gain) noexcept
{
    if (channels >= 2) {
        target[0] += left * gain;
        target[1] += right * gain;
    } else {
        target[0] += 0.5f * (left + right) * gain;
    }
}
} // namespace

// The ring keeps what the voice played last as long as it remembers what it added to the mix, so a
// pause written over queued sound can go back in the ring instead of decoding again.
Voice::Voice(int ringFrames)
    : m_ring(ringFrames, std::min(historyFrames, ringFrames / 4)), m_added(std::size_t(historyFrames))
{
}

void Voice::apply(const MixerCommand& command) noexcept
{
    switch (command.type) {
    case MixerCommand::Type::play:
        m_playing = true;
        m_following = false;
        clearEnd();
        break;
    case MixerCommand::Type::keepPlaying:
        if (!m_following)
            m_playing = true;
        break;
    case MixerCommand::Type::pause:
        m_playing = false;
        m_following = false;
        clearEnd();
        break;
    case MixerCommand::Type::follow:
        m_playing = false;
        clearEnd();
        m_following = true;
        m_leader = command.leader;
        m_leaderGeneration = command.generation;
        m_followsArmedEnd = command.atArmedEnd;
        break;
    case MixerCommand::Type::setVolume:
        m_gain.rampTo(command.volume, command.rampFrames);
        m_volumeSerial = command.serial;
        m_lastVolume = command.volume;
        m_lastVolumeRampFrames = command.rampFrames;
        ++m_volumeChanges;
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
        if (m_endGeneration == m_generation)
            clearEnd();  // armed again for where it now is: its sound may go on
        break;
    case MixerCommand::Type::attach:
    case MixerCommand::Type::detach:
        break;  // the mixer's business
    }
}

void Voice::startFollowing() noexcept
{
    m_following = false;
    m_playing = true;
    clearEnd();
}

void Voice::clearEnd() noexcept
{
    m_pastEnd = false;
    m_pastArmedEnd = false;
}

int Voice::seamFrame(std::uint32_t generation, bool armedEnd) const noexcept
{
    if (m_generation != generation)
        return -1;
    return armedEnd && endArmedNow() ? m_armedSeamFrame : m_seamFrame;
}

void Voice::render(float* out, int frames, int channels, int firstFrame) noexcept
{
    if (!m_playing) {
        discardStale();
        return;
    }
    float peakLeft = 0.0f;
    float peakRight = 0.0f;
    const std::uint64_t originAtStart = m_framesSinceOrigin;
    int done = firstFrame;
    while (done < frames) {
        const SampleRing::Region region = m_ring.peek(m_generation);
        const bool armed = endArmedNow();
        if (region.frames == 0) {
            if (region.ended && !m_pastEnd)
                markSeam(done);
            if (region.ended && armed && m_framesSinceOrigin < m_endFrame) {
                // The file ended before the armed end: the frames on to it are counted in silence,
                // so that what starts at the armed end starts on its frame.
                const int count = int(std::min<std::uint64_t>(std::uint64_t(frames - done), m_endFrame - m_framesSinceOrigin));
                m_framesSinceOrigin += std::uint64_t(count);
                done += count;
                if (m_framesSinceOrigin >= m_endFrame)
                    markArmedSeam(done);
                continue;
            }
            if (region.ended && armed)
                markArmedSeam(done);
            if (!region.ended && !region.waiting)
                m_telemetry.addUnderrunFrames(std::uint64_t(frames - done));
            break;
        }
        const int count = std::min(frames - done, region.frames);
        const float* in = region.data;
        float* target = out + std::size_t(done) * std::size_t(channels);
        for (int i = 0; i < count; ++i) {
            const std::uint64_t frame = m_framesSinceOrigin + std::uint64_t(i);
            if (armed && !m_pastArmedEnd && frame >= m_endFrame) {
                markSeam(done + i);
                markArmedSeam(done + i);
            }
            const double ramp = m_gain.next();  // the ramp runs on in silence, as its time passes
            const std::uint64_t mixFrame = m_blockStart + std::uint64_t(done + i);
            if (m_pastEnd) {
                remember(mixFrame, 0.0f, 0.0f, 0.0f, float(ramp), 0.0f);  // kept so a later ramp counts it
                continue;
            }
            const float left = in[2 * i];
            const float right = in[2 * i + 1];
            peakLeft = std::max(peakLeft, std::fabs(left));
            peakRight = std::max(peakRight, std::fabs(right));
            const double factor = endFactor(frame);
            const float gain = float(ramp * factor);
            addFrame(target + std::size_t(i) * std::size_t(channels), channels, left, right, gain);
            remember(mixFrame, left, right, gain, float(ramp), float(factor));
        }
        m_ring.consume(count);
        m_framesSinceOrigin += std::uint64_t(count);
        done += count;
    }
    m_telemetry.raisePeak(0, peakLeft);
    m_telemetry.raisePeak(1, peakRight);
    m_records[std::size_t(m_recordNext)] = {m_blockStart + std::uint64_t(firstFrame), originAtStart,
                                            m_framesSinceOrigin - originAtStart, m_generation};
    m_recordNext = (m_recordNext + 1) % renderRecordCount;
    m_recordsKept = std::min(m_recordsKept + 1, renderRecordCount);
    m_telemetry.publishPosition(m_generation, m_framesSinceOrigin);
    if (!m_gain.isRamping())
        m_telemetry.publishSettledVolume(m_volumeSerial);
    finishIfEnded(done);
}

void Voice::remember(std::uint64_t mixFrame, float left, float right, float gain, float ramp, float endFactor) noexcept
{
    m_added[std::size_t(mixFrame % std::uint64_t(historyFrames))] = {mixFrame, left, right, gain, ramp, endFactor};
}

bool Voice::addedTo(std::uint64_t mixFrame, int frames) const noexcept
{
    for (int k = 0; k < frames; ++k) {
        const std::uint64_t frame = mixFrame + std::uint64_t(k);
        if (m_added[std::size_t(frame % std::uint64_t(historyFrames))].mixFrame == frame)
            return true;
    }
    return false;
}

void Voice::withdraw(float* span, int frames, int channels, std::uint64_t mixFrame) noexcept
{
    for (int k = 0; k < frames; ++k) {
        const std::uint64_t frame = mixFrame + std::uint64_t(k);
        AddedFrame& added = m_added[std::size_t(frame % std::uint64_t(historyFrames))];
        if (added.mixFrame != frame)
            continue;
        addFrame(span + std::size_t(k) * std::size_t(channels), channels, added.left, added.right, -added.gain);
        added = AddedFrame{};
    }
}

bool Voice::regain(float* span, int frames, int channels, std::uint64_t mixFrame) noexcept
{
    GainRamp ramp;
    bool found = false;
    for (int k = 0; k < frames; ++k) {
        const std::uint64_t frame = mixFrame + std::uint64_t(k);
        AddedFrame& added = m_added[std::size_t(frame % std::uint64_t(historyFrames))];
        if (added.mixFrame != frame)
            continue;
        if (!found) {
            // The new volume moves from the gain this frame had, as if it had arrived here.
            ramp.set(added.ramp);
            ramp.rampTo(m_lastVolume, m_lastVolumeRampFrames);
            found = true;
        }
        const double next = ramp.next();
        const float gain = float(next * double(added.endFactor));
        float* target = span + std::size_t(k) * std::size_t(channels);
        addFrame(target, channels, added.left, added.right, -added.gain);
        addFrame(target, channels, added.left, added.right, gain);
        added.gain = gain;
        added.ramp = float(next);
    }
    if (found)
        m_gain = ramp;
    return found;
}

bool Voice::canTakeBack(std::uint64_t mixFrame) const noexcept
{
    for (int i = 1; i <= m_recordsKept; ++i) {
        const RenderRecord& record = m_records[std::size_t((m_recordNext - i + renderRecordCount) % renderRecordCount)];
        if (record.mixStart + record.counted <= mixFrame)
            return true;  // played before: what follows is all there is to take back
        if (record.generation != m_generation)
            return false;  // it jumped in between: its older sound cannot be told apart
        if (record.mixStart <= mixFrame)
            return true;
    }
    return m_recordsKept < renderRecordCount;  // it played nothing before
}

void Voice::takeBack(std::uint64_t mixFrame) noexcept
{
    // Render calls count contiguous frames from their first: a frame's place in the mix tells
    // where in the file it was.
    std::uint64_t origin = m_framesSinceOrigin;
    for (int i = 1; i <= m_recordsKept; ++i) {
        const RenderRecord& record = m_records[std::size_t((m_recordNext - i + renderRecordCount) % renderRecordCount)];
        if (record.mixStart + record.counted <= mixFrame || record.generation != m_generation)
            break;
        origin = record.originFrames + (mixFrame > record.mixStart ? mixFrame - record.mixStart : 0);
        if (record.mixStart <= mixFrame)
            break;
    }
    if (origin >= m_framesSinceOrigin)
        return;
    // The ring goes back with it when it still holds those frames (and every frame counted was
    // read from it: the sound has not run out); otherwise the decoder must start there again.
    const std::uint64_t frames = m_framesSinceOrigin - origin;
    const bool rewound = !m_pastEnd && !m_pastArmedEnd && frames <= std::uint64_t(historyFrames)
        && m_ring.rewind(m_generation, int(frames));
    m_framesSinceOrigin = origin;
    m_recordsKept = 0;
    m_telemetry.publishPosition(m_generation, m_framesSinceOrigin);
    if (!rewound)
        m_telemetry.publishTakenBack(m_generation);
}

void Voice::markSeam(int frame) noexcept
{
    if (m_pastEnd)
        return;
    m_pastEnd = true;
    if (m_seamFrame < 0)
        m_seamFrame = frame;
}

void Voice::markArmedSeam(int frame) noexcept
{
    if (m_pastArmedEnd)
        return;
    m_pastArmedEnd = true;
    if (m_armedSeamFrame < 0)
        m_armedSeamFrame = frame;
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

void Voice::finishIfEnded(int frame) noexcept
{
    // Checked after the block too, so the end is marked in the block that played the last frame.
    if (!m_ring.peek(m_generation).ended)
        return;
    markSeam(frame);
    m_telemetry.publishEnd(m_generation);
    const bool armed = endArmedNow();
    if (armed && m_framesSinceOrigin >= m_endFrame)
        markArmedSeam(frame);
    // An armed end beyond the end of the file is counted to before the voice stops.
    if (!armed || m_pastArmedEnd)
        m_playing = false;
}

void Voice::discardStale() noexcept
{
    (void)m_ring.fill(m_generation);
}

bool Voice::hasInputFor(int frames) noexcept
{
    if (m_following) {
        // It may start anywhere in the block.
        const SampleRing::Fill fill = m_ring.fill(m_generation);
        return fill.endReached || fill.frames >= std::uint64_t(frames);
    }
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
