#pragma once

#include "GainRamp.h"
#include "MixerCommand.h"
#include "SampleRing.h"
#include "VoiceTelemetry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel::audio {

// One sound source of the mix: the ring its decoder fills, its render state (playing, seek
// generation, volume ramp, frames played, an armed end) and the telemetry it publishes.
//
// An armed end cuts the sound at an exact frame of one seek generation, whatever the volume does
// meanwhile: the gain is multiplied by a ramp that falls to 0 on that frame and stays there while
// the voice runs on silently. Ends that must land on a frame are made here, not by a command that
// may reach the renderer a block early or late.
//
// Ownership of the render state moves between threads: while a mixer holds the voice only that
// mixer's render thread touches it; otherwise only the control thread does. The ring and the
// telemetry are shared by design. render() and apply() never allocate, lock or wait.
class Voice {
public:
    explicit Voice(int ringFrames);
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    SampleRing& ring() { return m_ring; }
    VoiceTelemetry& telemetry() { return m_telemetry; }

    // Owner only.
    void apply(const MixerCommand& command) noexcept;
    // Adds the voice's next frames, with its volume, into frames [firstFrame, frames) of the
    // block `out` (first two channels; both halves averaged into a mono output); measures peaks
    // before the volume.
    void render(float* out, int frames, int channels, int firstFrame = 0) noexcept;
    // Before each block, which begins at frame `mixFrame` of the mix: forgets where the last
    // block's seam was.
    void beginBlock(std::uint64_t mixFrame) noexcept
    {
        m_blockStart = mixFrame;
        m_seamFrame = m_pastEnd ? 0 : -1;
        m_armedSeamFrame = m_pastArmedEnd ? 0 : -1;
    }
    // The frame of this block on which the sound of `generation` ended (0 when it ended before
    // the block), or -1 when it has not ended. With `armedEnd`, the frame of its armed end, which
    // may lie after the end of the file (the frames on to it are counted in silence).
    int seamFrame(std::uint32_t generation, bool armedEnd) const noexcept;
    bool isFollowing() const { return m_following; }
    const Voice* leader() const { return m_leader; }
    std::uint32_t leaderGeneration() const { return m_leaderGeneration; }
    bool followsArmedEnd() const { return m_followsArmedEnd; }
    // The leader's sound has ended: the voice plays from now on.
    void startFollowing() noexcept;
    // Drops what older seek generations left in the ring, so a paused voice's decoder can refill.
    void discardStale() noexcept;
    // Whether the next `frames` frames are in the ring (or the file ends before), or the voice is
    // not playing and needs none.
    bool hasInputFor(int frames) noexcept;
    // How many of the next `frames` frames can be rendered now: all when the voice is not playing
    // or its sound ends before, else those already decoded.
    int framesReady(int frames) noexcept;

    // Whether the frames the voice played from frame `mixFrame` of the mix on can be taken back
    // (they are all of its current generation, and recent enough to be known).
    bool canTakeBack(std::uint64_t mixFrame) const noexcept;
    // They were not heard: its position goes back to the first of them, and its ring with it when
    // it still holds them; otherwise the decoder has to start there again (see
    // VoiceTelemetry::publishTakenBack).
    void takeBack(std::uint64_t mixFrame) noexcept;

    // What the voice added to the mix, kept for the newest `historyFrames` frames so that a change
    // can be written over sound the stream already queued.
    static constexpr int historyFrames = 8192;
    // Takes what the voice added to frames [mixFrame, mixFrame + frames) of the mix out of `span`
    // (which begins at `mixFrame`) and forgets it.
    void withdraw(float* span, int frames, int channels, std::uint64_t mixFrame) noexcept;
    // Renders the frames the voice added from frame `mixFrame` on again with the volume of the last
    // setVolume command, ramping from the gain it had at the first of them, and leaves the ramp
    // where that puts it; whether any frame was there to change.
    bool regain(float* span, int frames, int channels, std::uint64_t mixFrame) noexcept;
    // Whether the voice added anything to frames [mixFrame, mixFrame + frames) of the mix.
    bool addedTo(std::uint64_t mixFrame, int frames) const noexcept;
    // Whether its sound is held at silence by its volume alone (a fade that has arrived at 0).
    bool isSilencedByVolume() const noexcept { return !m_gain.isRamping() && m_gain.target() == 0.0; }
    // Counts the setVolume commands applied, so a change can be told apart from none.
    std::uint32_t volumeChanges() const { return m_volumeChanges; }

    bool isPlaying() const { return m_playing; }
    bool hasEnded() const { return m_pastEnd; }
    std::uint32_t generation() const { return m_generation; }
    double gain() const { return m_gain.current(); }

private:
    void finishIfEnded(int frame) noexcept;
    void markSeam(int frame) noexcept;
    void markArmedSeam(int frame) noexcept;
    void clearEnd() noexcept;
    bool endArmedNow() const noexcept { return m_endArmed && m_endGeneration == m_generation; }
    // The armed end's factor for the frame `frame` frames after the origin (1 when none applies).
    double endFactor(std::uint64_t frame) const noexcept;

    void remember(std::uint64_t mixFrame, float left, float right, float gain, float ramp, float endFactor) noexcept;

    SampleRing m_ring;
    VoiceTelemetry m_telemetry;
    GainRamp m_gain;
    bool m_playing = false;
    std::uint32_t m_generation = 0;
    std::uint64_t m_framesSinceOrigin = 0;
    std::uint32_t m_volumeSerial = 0;
    bool m_endArmed = false;
    std::uint32_t m_endGeneration = 0;
    std::uint64_t m_endFrame = 0;
    std::uint64_t m_endRampFrames = 0;
    // The voice's recent render calls: where each began in the mix, and the frames it counted.
    struct RenderRecord {
        std::uint64_t mixStart = 0;  // the mix frame of the call's first frame played
        std::uint64_t originFrames = 0;
        std::uint64_t counted = 0;
        std::uint32_t generation = 0;
    };
    static constexpr int renderRecordCount = 512;
    std::array<RenderRecord, renderRecordCount> m_records{};
    int m_recordNext = 0;
    int m_recordsKept = 0;
    std::uint64_t m_blockStart = 0;
    bool m_pastEnd = false;  // the sound ended by itself and has not been started again
    bool m_pastArmedEnd = false;
    int m_seamFrame = -1;
    int m_armedSeamFrame = -1;
    // One frame the voice added to the mix: its own sample before the volume, and the gain it got.
    struct AddedFrame {
        std::uint64_t mixFrame = ~std::uint64_t(0);  // none
        float left = 0.0f;
        float right = 0.0f;
        float gain = 0.0f;       // what it was added with
        float ramp = 0.0f;       // the volume's part of it
        float endFactor = 0.0f;  // the armed end's part of it
    };
    std::vector<AddedFrame> m_added;  // indexed by mix frame modulo historyFrames
    std::uint32_t m_volumeChanges = 0;
    double m_lastVolume = 1.0;
    std::int64_t m_lastVolumeRampFrames = 0;
    bool m_following = false;
    bool m_followsArmedEnd = false;
    const Voice* m_leader = nullptr;
    std::uint32_t m_leaderGeneration = 0;
};

} // namespace quorvel::audio
