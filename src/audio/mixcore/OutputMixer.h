#pragma once

#include "AudioRenderer.h"
#include "MixerCommand.h"
#include "SpscQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace quorvel::audio {

class Voice;

// Mixes the voices of one output stream: the renderer that the stream calls. The control thread
// sends commands through a queue and receives the voices it detached through a second queue, to
// free or move them off the render thread. render() applies the queued commands at the start of
// the block, then adds every voice into the zeroed block, and then every voice that follows one
// whose sound ended in the block from the frame where it ended (seams are decided here, where the
// frames are counted); it never allocates, locks or waits.
class OutputMixer final : public AudioRenderer {
public:
    static constexpr int maxVoices = 64;

    explicit OutputMixer(std::size_t commandCapacity = 1024);

    // Control thread.
    // Queues a command; false when the queue is full (the command is dropped).
    bool send(const MixerCommand& command) noexcept;
    // Queues commands that must take effect in the same block (a start with its ramp, a cut with
    // the start of what replaces it); false when they do not all fit (then none is queued).
    bool sendAll(const MixerCommand* commands, std::size_t count) noexcept;
    // The next voice the renderer let go (after a detach, or an attach it had no room for).
    bool takeRetired(Voice*& voice) noexcept;
    // Once the stream has stopped for good the control thread may act as the render side: applies
    // the queued commands and returns every voice the mixer still held or retired.
    std::vector<Voice*> reclaimAfterStop();
    std::uint64_t framesRendered() const { return m_framesRendered.load(std::memory_order_relaxed); }
    // Blocks rendered with at least one voice playing: when it has not moved, the output carried
    // only silence meanwhile, and a late block went unheard.
    std::uint64_t soundingBlocks() const { return m_soundingBlocks.load(std::memory_order_relaxed); }

    // Render thread.
    void render(float* interleaved, int frames, int channels) noexcept override;
    // Changes written over sound already queued (see AudioRenderer), as if they had arrived at the
    // span's first frame: a voice that starts is added to the queued sound; a voice that stops,
    // pauses or jumps has what it added taken out (a paused one goes back to the first frame taken
    // out, and resumes there; one that jumped starts again from its new position); a voice whose
    // volume changed has what it added rendered again with the new volume from there on. Voices
    // the batch does not touch keep their queued sound as it is. When all that was to be heard is
    // taken out the span is cut to exact silence.
    bool hasQueuedChanges() const noexcept override { return m_commands.front() != nullptr; }
    bool renderChangesOver(float* queued, int frames, int channels) noexcept override;
    // Changes that were written over queued sound.
    std::uint64_t changesRenderedOver() const { return m_changesRenderedOver.load(std::memory_order_relaxed); }

    // Pulling thread of a pull-driven stream (which is then also its render thread).
    void waitForSources(int frames) override;

private:
    void applyCommands() noexcept;
    bool applyCommand(const MixerCommand& command) noexcept;
    bool holds(const Voice* voice) const noexcept;
    // Starts the voices whose leader's sound ended in this block, on the frame where it ended;
    // whether any started.
    bool startFollowers(float* interleaved, int frames, int channels) noexcept;

    SpscQueue<MixerCommand> m_commands;
    SpscQueue<Voice*> m_retired;
    std::array<Voice*, maxVoices> m_voices{};
    int m_voiceCount = 0;
    std::atomic<std::uint64_t> m_framesRendered{0};
    std::atomic<std::uint64_t> m_soundingBlocks{0};
    std::atomic<std::uint64_t> m_changesRenderedOver{0};
};

} // namespace quorvel::audio
