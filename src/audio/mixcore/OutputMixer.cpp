#include "OutputMixer.h"

#include "RenderThreadScope.h"
#include "Voice.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace quorvel::audio {

namespace {
// How long a pulled render waits for a decoder before it renders what there is. Decoders run
// hundreds of times faster than real time; only a stuck one reaches this.
constexpr auto kSourceWaitLimit = std::chrono::seconds(10);
} // namespace

OutputMixer::OutputMixer(std::size_t commandCapacity)
    : m_commands(commandCapacity), m_retired(commandCapacity + maxVoices)
{
}

bool OutputMixer::send(const MixerCommand& command) noexcept
{
    return m_commands.push(command);
}

bool OutputMixer::sendAll(const MixerCommand* commands, std::size_t count) noexcept
{
    return m_commands.pushAll(commands, count);
}

bool OutputMixer::takeRetired(Voice*& voice) noexcept
{
    return m_retired.pop(voice);
}

std::vector<Voice*> OutputMixer::reclaimAfterStop()
{
    applyCommands();
    std::vector<Voice*> voices;
    Voice* retired = nullptr;
    while (m_retired.pop(retired))
        voices.push_back(retired);
    voices.insert(voices.end(), m_voices.begin(), m_voices.begin() + m_voiceCount);
    m_voiceCount = 0;
    return voices;
}

bool OutputMixer::holds(const Voice* voice) const noexcept
{
    return std::find(m_voices.begin(), m_voices.begin() + m_voiceCount, voice) != m_voices.begin() + m_voiceCount;
}

bool OutputMixer::applyCommand(const MixerCommand& command) noexcept
{
    switch (command.type) {
    case MixerCommand::Type::attach:
        if (m_voiceCount < maxVoices && !holds(command.voice)) {
            m_voices[std::size_t(m_voiceCount++)] = command.voice;
            return true;
        }
        return m_retired.push(command.voice);  // no room: hand it straight back
    case MixerCommand::Type::detach: {
        auto end = m_voices.begin() + m_voiceCount;
        auto found = std::find(m_voices.begin(), end, command.voice);
        if (found == end)
            return true;
        if (!m_retired.push(command.voice))
            return false;  // retry next block, once the control thread has taken some back
        *found = m_voices[std::size_t(m_voiceCount - 1)];
        --m_voiceCount;
        return true;
    }
    default:
        // The sender only addresses voices it attached here; anything else is ignored.
        if (holds(command.voice))
            command.voice->apply(command);
        return true;
    }
}

void OutputMixer::applyCommands() noexcept
{
    while (const MixerCommand* command = m_commands.front()) {
        if (!applyCommand(*command))
            return;
        m_commands.popFront();
    }
}

void OutputMixer::render(float* interleaved, int frames, int channels) noexcept
{
    RenderThreadScope scope;
    applyCommands();
    std::fill(interleaved, interleaved + std::size_t(frames) * std::size_t(channels), 0.0f);
    bool sounding = false;
    const std::uint64_t blockStart = m_framesRendered.load(std::memory_order_relaxed);
    for (int i = 0; i < m_voiceCount; ++i)
        m_voices[std::size_t(i)]->beginBlock(blockStart);
    for (int i = 0; i < m_voiceCount; ++i) {
        Voice* voice = m_voices[std::size_t(i)];
        sounding = sounding || voice->isPlaying();
        if (!voice->isFollowing())
            voice->render(interleaved, frames, channels);
    }
    sounding = startFollowers(interleaved, frames, channels) || sounding;
    if (sounding)
        m_soundingBlocks.fetch_add(1, std::memory_order_relaxed);
    m_framesRendered.fetch_add(std::uint64_t(frames), std::memory_order_relaxed);
}

bool OutputMixer::renderChangesOver(float* queued, int frames, int channels) noexcept
{
    RenderThreadScope scope;
    if (frames > Voice::historyFrames) {
        // The voices remember adding only the newest frames: the changes take effect there.
        queued += std::size_t(frames - Voice::historyFrames) * std::size_t(channels);
        frames = Voice::historyFrames;
    }
    // The first frame of the span in the mix: every change takes effect there.
    const std::uint64_t spanStart = m_framesRendered.load(std::memory_order_relaxed) - std::uint64_t(frames);
    struct Before {
        const Voice* voice;
        std::uint32_t generation;
        std::uint32_t volumeChanges;
        bool playing;
        bool audible;  // what it added to the span is to be heard
    };
    std::array<Before, maxVoices> before{};
    // What a voice added is to be heard unless a fade had brought it to silence before this batch
    // (the tail of the fade in the span stays whatever follows).
    const int countBefore = m_voiceCount;
    int heard = 0;
    for (int i = 0; i < m_voiceCount; ++i) {
        const Voice* voice = m_voices[std::size_t(i)];
        const bool audible = voice->addedTo(spanStart, frames) && !voice->isSilencedByVolume();
        before[std::size_t(i)] = {voice, voice->generation(), voice->volumeChanges(), voice->isPlaying(), audible};
        heard += audible ? 1 : 0;
    }
    const auto stateBefore = [&](const Voice* voice) -> const Before* {
        for (int i = 0; i < countBefore; ++i)
            if (before[std::size_t(i)].voice == voice)
                return &before[std::size_t(i)];
        return nullptr;
    };

    // A playing voice let go here leaves the mix, and what it added to the span goes with it; one
    // whose sound ended by itself leaves its end to be heard.
    int withdrawn = 0;
    bool written = false;
    while (const MixerCommand* command = m_commands.front()) {
        Voice* leaving = command->type == MixerCommand::Type::detach && holds(command->voice) ? command->voice : nullptr;
        const Before* was = leaving ? stateBefore(leaving) : nullptr;
        const bool audible = was && was->playing && was->audible;
        if (!applyCommand(*command))
            break;  // the retire queue is full: the rest goes out with the next block
        if (audible) {
            leaving->withdraw(queued, frames, channels, spanStart);
            ++withdrawn;
            written = true;
        }
        m_commands.popFront();
    }

    // A voice that stopped, paused or jumped: its queued sound is taken out; a paused one goes back
    // to the first frame taken out, from which it resumes.
    std::array<Voice*, maxVoices> restarted{};
    int restartedCount = 0;
    for (int i = 0; i < m_voiceCount; ++i) {
        Voice* voice = m_voices[std::size_t(i)];
        const Before* was = stateBefore(voice);
        const bool wasPlaying = was && was->playing;
        const bool jumped = wasPlaying && voice->generation() != was->generation;
        if (!wasPlaying) {
            if (voice->isPlaying())
                restarted[std::size_t(restartedCount++)] = voice;
            continue;
        }
        if (voice->isPlaying() && !jumped) {
            if (voice->volumeChanges() != was->volumeChanges && voice->regain(queued, frames, channels, spanStart))
                written = true;
            continue;
        }
        if (was->audible) {
            if (!voice->isPlaying() && !jumped) {
                if (!voice->canTakeBack(spanStart))
                    continue;  // it jumped within the span: its pause lands after the queued sound
                voice->takeBack(spanStart);
            }
            voice->withdraw(queued, frames, channels, spanStart);
            ++withdrawn;
            written = true;
        }
        if (jumped && voice->isPlaying())
            restarted[std::size_t(restartedCount++)] = voice;
    }
    // When everything that was to be heard is taken out, the span is silence, exactly.
    if (heard > 0 && withdrawn == heard)
        std::fill(queued, queued + std::size_t(frames) * std::size_t(channels), 0.0f);
    for (int i = 0; i < restartedCount; ++i) {
        Voice* voice = restarted[std::size_t(i)];
        // A decoder not yet that far ahead starts the voice later in the span, never with a gap.
        const int ready = voice->framesReady(frames);
        voice->beginBlock(spanStart);
        voice->render(queued, frames, channels, frames - ready);
    }
    if (restartedCount > 0) {
        m_soundingBlocks.fetch_add(1, std::memory_order_relaxed);
        written = true;
    }
    if (written)
        m_changesRenderedOver.fetch_add(1, std::memory_order_relaxed);
    return written;
}

bool OutputMixer::startFollowers(float* interleaved, int frames, int channels) noexcept
{
    // A follower may lead another (a cue shorter than a block): look again after each start.
    bool started = false;
    for (bool more = true; more;) {
        more = false;
        for (int i = 0; i < m_voiceCount; ++i) {
            Voice* voice = m_voices[std::size_t(i)];
            if (!voice->isFollowing() || !holds(voice->leader()))
                continue;
            const int seam = voice->leader()->seamFrame(voice->leaderGeneration(), voice->followsArmedEnd());
            if (seam < 0)
                continue;
            voice->startFollowing();
            voice->beginBlock(m_framesRendered.load(std::memory_order_relaxed));
            voice->render(interleaved, frames, channels, std::min(seam, frames));
            started = more = true;
        }
    }
    return started;
}

void OutputMixer::waitForSources(int frames)
{
    applyCommands();
    const auto deadline = std::chrono::steady_clock::now() + kSourceWaitLimit;
    for (int i = 0; i < m_voiceCount; ++i) {
        Voice* voice = m_voices[std::size_t(i)];
        while (!voice->hasInputFor(frames) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

} // namespace quorvel::audio
