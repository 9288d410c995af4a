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
    struct Playing {
        const Voice* voice;
        std::uint32_t generation;
    };
    std::array<Playing, maxVoices> before{};
    int playingBefore = 0;
    for (int i = 0; i < m_voiceCount; ++i)
        if (m_voices[std::size_t(i)]->isPlaying())
            before[std::size_t(playingBefore++)] = {m_voices[std::size_t(i)], m_voices[std::size_t(i)]->generation()};
    applyCommands();

    const auto wasPlaying = [&](const Voice* voice) {
        for (int i = 0; i < playingBefore; ++i)
            if (before[std::size_t(i)].voice == voice)
                return true;
        return false;
    };
    // The first frame of the span in the mix: what a paused voice played from there on is taken
    // back, and it resumes from there.
    const std::uint64_t spanStart = m_framesRendered.load(std::memory_order_relaxed) - std::uint64_t(frames);
    int stopped = 0;
    std::array<Voice*, maxVoices> paused{};
    int pausedCount = 0;
    for (int i = 0; i < playingBefore; ++i) {
        const Voice* voice = before[std::size_t(i)].voice;
        const bool held = holds(voice);
        const bool sameGeneration = held && voice->generation() == before[std::size_t(i)].generation;
        if (held && voice->isPlaying() && sameGeneration)
            continue;  // plays on
        if (held && voice->isPlaying())
            return false;  // jumped: its queued sound must stay
        if (held && sameGeneration) {
            // Paused where it may resume: only when what it played since can be taken back.
            Voice* pausedVoice = m_voices[std::size_t(std::find(m_voices.begin(), m_voices.begin() + m_voiceCount, voice) - m_voices.begin())];
            if (!pausedVoice->canTakeBack(spanStart))
                return false;
            paused[std::size_t(pausedCount++)] = pausedVoice;
        }
        ++stopped;
    }
    if (stopped > 0 && stopped < playingBefore)
        return false;
    bool started = false;
    for (int i = 0; i < m_voiceCount; ++i) {
        Voice* voice = m_voices[std::size_t(i)];
        if (voice->isPlaying() && !wasPlaying(voice))
            started = true;
    }
    if (!started && stopped == 0)
        return false;
    if (stopped > 0)
        std::fill(queued, queued + std::size_t(frames) * std::size_t(channels), 0.0f);
    for (int i = 0; i < pausedCount; ++i)
        paused[std::size_t(i)]->takeBack(spanStart);
    for (int i = 0; i < m_voiceCount; ++i) {
        Voice* voice = m_voices[std::size_t(i)];
        if (voice->isPlaying() && !wasPlaying(voice)) {
            // A decoder not yet that far ahead starts the voice later in the span, never with a gap.
            const int ready = voice->framesReady(frames);
            voice->beginBlock(spanStart);
            voice->render(queued, frames, channels, frames - ready);
        }
    }
    if (started)
        m_soundingBlocks.fetch_add(1, std::memory_order_relaxed);
    m_changesRenderedOver.fetch_add(1, std::memory_order_relaxed);
    return true;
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
