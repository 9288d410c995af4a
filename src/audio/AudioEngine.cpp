#include "AudioEngine.h"

#include "EngineOutput.h"
#include "Voice.h"

#include <algorithm>
#include <array>

namespace quorvel::audio {

namespace {
// Telemetry is read this often: end-of-file notices, hand-overs between devices and a lost
// server wait at most this long on the main thread.
constexpr int kPollIntervalMs = 5;
// The waits before each attempt to open a lost device again; the last one repeats. Short enough
// that sound is back within about half a second of the server's return, long enough that a server
// that stays away costs almost nothing (an attempt to reach it then fails at once).
constexpr std::array<std::chrono::milliseconds, 4> kReopenDelays{
    std::chrono::milliseconds(100), std::chrono::milliseconds(250), std::chrono::milliseconds(500),
    std::chrono::milliseconds(500)};

std::chrono::milliseconds reopenDelay(int failedAttempts)
{
    return kReopenDelays[std::size_t(std::min<int>(failedAttempts, int(kReopenDelays.size()) - 1))];
}

// The operator's changes to what sounds (a start, a pause, a stop, a jump, a volume): what an
// output that can write over its queued sound brings forward at once.
bool bringsForward(const MixerCommand& command)
{
    switch (command.type) {
    case MixerCommand::Type::play:
    case MixerCommand::Type::pause:
    case MixerCommand::Type::detach:
    case MixerCommand::Type::setVolume:
    case MixerCommand::Type::seek:
    case MixerCommand::Type::keepPlaying:
        return true;
    case MixerCommand::Type::attach:
    case MixerCommand::Type::armEnd:
    case MixerCommand::Type::follow:
        return false;
    }
    return false;
}
} // namespace

AudioEngine::CommandBatch::CommandBatch(AudioEngine& engine) : m_engine(engine)
{
    ++m_engine.m_batchDepth;
}

AudioEngine::CommandBatch::~CommandBatch()
{
    if (--m_engine.m_batchDepth == 0)
        m_engine.flushBatch();
}

AudioEngine::AudioEngine(AudioBackend& backend, int sampleRate, int periodFrames, QObject* parent, int bufferFrames)
    : QObject(parent), m_backend(backend)
{
    m_format.sampleRate = sampleRate;
    m_format.channels = 2;
    m_format.periodFrames = periodFrames;
    m_format.bufferFrames = bufferFrames > 0 ? bufferFrames : std::max(2 * periodFrames, defaultBufferFrames);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kPollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AudioEngine::poll);
}

AudioEngine::~AudioEngine()
{
    // Streams stop first, so no render thread touches a voice that is freed below.
    for (auto& output : m_outputs)
        (void)output->shutDown();
    m_outputs.clear();
    Q_ASSERT_X(std::all_of(m_voices.begin(), m_voices.end(), [](const auto& item) { return item.second.released; }),
               "AudioEngine", "player objects must be destroyed before the engine");
}

std::unique_ptr<Voice> AudioEngine::makeVoice() const
{
    return std::make_unique<Voice>(std::max(m_format.sampleRate, 8 * m_format.periodFrames));
}

void AudioEngine::stockSpareVoice()
{
    if (!m_spareVoice)
        m_spareVoice = makeVoice();
}

Voice* AudioEngine::createVoice()
{
    // The spare is restocked at the next poll, after the sound has started.
    std::unique_ptr<Voice> voice = m_spareVoice ? std::move(m_spareVoice) : makeVoice();
    Voice* created = voice.get();
    m_voices[created].voice = std::move(voice);
    updateTimer();
    return created;
}

void AudioEngine::releaseVoice(Voice* voice)
{
    VoiceEntry* found = entry(voice);
    if (!found)
        return;
    found->released = true;
    found->destination.reset();
    if (found->output && !found->leaving)
        detach(*found);
    if (!found->output)
        m_voices.erase(voice);
    updateTimer();
}

bool AudioEngine::routeVoice(Voice* voice, const std::optional<QString>& deviceUid)
{
    VoiceEntry* found = entry(voice);
    if (!found)
        return false;
    if (found->leaving) {
        found->destination = deviceUid;
        return true;
    }
    if (found->output && found->output->deviceUid() == deviceUid)
        return true;
    EngineOutput* target = outputFor(deviceUid);
    if (!target)
        return false;
    if (found->output) {
        detach(*found);
        found->destination = deviceUid;
        return true;
    }
    return attach(*found, target);
}

void AudioEngine::unrouteVoice(Voice* voice)
{
    VoiceEntry* found = entry(voice);
    if (!found)
        return;
    found->destination.reset();
    if (found->output && !found->leaving)
        detach(*found);
}

bool AudioEngine::isRouted(const Voice* voice) const
{
    const VoiceEntry* found = entry(voice);
    return found && (found->output || found->destination);
}

bool AudioEngine::isPulledByCaller(const Voice* voice) const
{
    const VoiceEntry* found = entry(voice);
    return found && found->output && found->output->isPulledByCaller();
}

bool AudioEngine::send(Voice* voice, MixerCommand command)
{
    VoiceEntry* found = entry(voice);
    if (!found)
        return false;
    command.voice = voice;
    if (found->leaving) {
        found->deferred.push_back(command);
        return true;
    }
    if (found->output)
        return pushTo(*found->output, command);
    voice->apply(command);  // no mixer has it: the main thread owns its state
    return true;
}

void AudioEngine::poll()
{
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        Voice* retired = nullptr;
        while (m_outputs[i]->mixer().takeRetired(retired))
            takeBack(retired);
    }
    for (auto& [key, item] : m_voices)
        if (item.detachUnsent)
            detach(item);
    dropFailedOutputs();
    watchOutputs();
    growBuffersAfterUnderflows();
    stockSpareVoice();
    updateTimer();
    emit polled();
}

bool AudioEngine::openOutput(const std::optional<QString>& deviceUid)
{
    const bool opened = outputFor(deviceUid) != nullptr;
    stockSpareVoice();
    updateTimer();
    return opened;
}

double AudioEngine::outputBufferSeconds(const std::optional<QString>& deviceUid) const
{
    for (const auto& output : m_outputs)
        if (output->deviceUid() == deviceUid && !output->hasFailed())
            return output->stream().bufferSeconds();
    return 0.0;
}

bool AudioEngine::pushTo(EngineOutput& output, const MixerCommand& command)
{
    if (m_batchDepth > 0) {
        m_held.emplace_back(&output, command);
        return true;
    }
    const bool sent = output.mixer().send(command);
    if (sent && bringsForward(command))
        output.stream().changesQueued();
    return sent;
}

void AudioEngine::queueHeldCommands()
{
    if (m_batchDepth > 0 && !m_held.empty())
        flushBatch();
}

void AudioEngine::flushBatch()
{
    std::vector<std::pair<EngineOutput*, MixerCommand>> held = std::move(m_held);
    m_held.clear();
    std::vector<MixerCommand> share;
    for (std::size_t i = 0; i < held.size(); ++i) {
        EngineOutput* output = held[i].first;
        if (!output)
            continue;
        share.clear();
        for (std::size_t j = i; j < held.size(); ++j)
            if (held[j].first == output) {
                share.push_back(held[j].second);
                held[j].first = nullptr;
            }
        // All in one block when they fit; otherwise each as it fits (as a plain send would).
        if (!output->mixer().sendAll(share.data(), share.size()))
            for (const MixerCommand& command : share)
                (void)output->mixer().send(command);
        if (std::any_of(share.begin(), share.end(), bringsForward))
            output->stream().changesQueued();
    }
}

void AudioEngine::growBuffersAfterUnderflows()
{
    for (auto& output : m_outputs) {
        const bool sounded = output->takeSounded();
        const std::uint64_t counted = output->stream().underflowCount();
        if (counted <= output->underflowsSeen())
            continue;
        const std::uint64_t events = counted - output->underflowsSeen();
        output->setUnderflowsSeen(counted);
        // A late block of silence (the stream starting, nothing playing) is not heard: no dropout;
        // nor is a late block rendered into nothing while the device is away.
        if (!sounded || output->isAway())
            continue;
        const bool first = m_underflows == 0;
        m_underflows += events;
        AudioOutputStream& stream = output->stream();
        double buffer = stream.bufferSeconds();
        if (buffer > 0) {
            for (std::uint64_t i = 0; i < events && buffer < maximumBufferSeconds; ++i)
                buffer = std::min(2 * buffer, maximumBufferSeconds);
            (void)stream.setBufferSeconds(buffer);
        }
        emit underflowsCounted(quint64(m_underflows));
        if (first) {
            const QString device = output->deviceUid().value_or(QStringLiteral("the default output"));
            emit dropoutsBegan(buffer > 0 ? QStringLiteral("audio dropout on %1: its buffer is now %2 ms for the rest "
                                                           "of this run")
                                                .arg(device)
                                                .arg(stream.bufferSeconds() * 1000.0, 0, 'f', 1)
                                          : QStringLiteral("audio dropout on %1").arg(device));
        }
    }
}

AudioEngine::VoiceEntry* AudioEngine::entry(const Voice* voice)
{
    auto found = m_voices.find(voice);
    return found == m_voices.end() ? nullptr : &found->second;
}

const AudioEngine::VoiceEntry* AudioEngine::entry(const Voice* voice) const
{
    auto found = m_voices.find(voice);
    return found == m_voices.end() ? nullptr : &found->second;
}

EngineOutput* AudioEngine::outputFor(const std::optional<QString>& deviceUid)
{
    for (auto& output : m_outputs)
        if (output->deviceUid() == deviceUid && !output->hasFailed())
            return output.get();
    auto opened = EngineOutput::open(m_backend, deviceUid, m_format);
    // While the server is away a voice for another device waits for it the same way.
    if (!opened && m_condition.serverLost)
        if ((opened = EngineOutput::openAway(deviceUid, m_format)))
            opened->scheduleAttempt(std::chrono::steady_clock::now() + reopenDelay(0), 0);
    if (!opened)
        return nullptr;
    m_outputs.push_back(std::move(opened));
    return m_outputs.back().get();
}

bool AudioEngine::attach(VoiceEntry& item, EngineOutput* output)
{
    MixerCommand command;
    command.type = MixerCommand::Type::attach;
    command.voice = item.voice.get();
    if (!pushTo(*output, command))
        return false;
    item.output = output;
    return true;
}

void AudioEngine::detach(VoiceEntry& item)
{
    MixerCommand command;
    command.type = MixerCommand::Type::detach;
    command.voice = item.voice.get();
    item.detachUnsent = !pushTo(*item.output, command);
    item.leaving = true;
}

void AudioEngine::takeBack(Voice* voice)
{
    VoiceEntry* item = entry(voice);
    if (!item)
        return;
    item->output = nullptr;
    item->leaving = false;
    item->detachUnsent = false;
    // The main thread owns the voice now: what was sent meanwhile applies directly, in order.
    for (const MixerCommand& command : item->deferred)
        voice->apply(command);
    item->deferred.clear();
    if (item->released) {
        m_voices.erase(voice);
        return;
    }
    if (item->destination) {
        const std::optional<QString> deviceUid = *item->destination;
        item->destination.reset();
        if (EngineOutput* target = outputFor(deviceUid))
            (void)attach(*item, target);
    }
}

void AudioEngine::watchOutputs()
{
    const auto now = std::chrono::steady_clock::now();
    for (auto& output : m_outputs) {
        if (output->isPulledByCaller())
            continue;
        if (output->hasFailed()) {
            // Noticed within a poll of the failure, which the stream flags from its own thread.
            (void)output->goAway(m_format);
            output->scheduleAttempt(now + reopenDelay(0), 0);
            continue;
        }
        if (!output->isAway() && !output->isDisplaced())
            continue;
        if (now < output->nextAttempt())
            continue;
        if (output->reopen(m_backend, m_format, output->isAway()) && !output->isDisplaced())
            continue;
        const int failed = output->failedAttempts() + 1;
        output->scheduleAttempt(std::chrono::steady_clock::now() + reopenDelay(failed), failed);
    }
    OutputCondition condition = currentCondition();
    if (condition != m_condition) {
        m_condition = std::move(condition);
        emit outputConditionChanged();
    }
}

AudioEngine::OutputCondition AudioEngine::currentCondition() const
{
    OutputCondition condition;
    for (const auto& output : m_outputs) {
        if (output->isAway()) {
            condition.serverLost = true;
            continue;
        }
        // A device nothing plays to is not missed (its output stays open in case it is used).
        const bool used = std::any_of(m_voices.begin(), m_voices.end(),
                                      [&output](const auto& item) { return item.second.output == output.get(); });
        if (used && output->isDisplaced() && output->deviceUid())
            condition.missingDevices.push_back(*output->deviceUid());
    }
    return condition;
}

void AudioEngine::dropFailedOutputs()
{
    for (std::size_t i = 0; i < m_outputs.size();) {
        if (!m_outputs[i]->hasFailed() || !m_outputs[i]->isPulledByCaller()) {
            ++i;
            continue;
        }
        // The device is gone: its voices come back detached and their players notice.
        std::unique_ptr<EngineOutput> failed = std::move(m_outputs[i]);
        m_outputs.erase(m_outputs.begin() + std::ptrdiff_t(i));
        const std::vector<Voice*> voices = failed->shutDown();
        for (auto& [key, item] : m_voices)
            if (item.output == failed.get())
                item.leaving = true;  // handed back below like a detached voice
        for (Voice* voice : voices)
            takeBack(voice);
        for (auto& [key, item] : m_voices)
            if (item.output == failed.get()) {  // sent but never reached the mixer
                item.output = nullptr;
                item.leaving = false;
            }
    }
}

void AudioEngine::updateTimer()
{
    // Open outputs are watched too, for underflows while nothing plays.
    const bool needed = !m_voices.empty()
        || std::any_of(m_outputs.begin(), m_outputs.end(), [](const auto& output) { return !output->isPulledByCaller(); });
    if (needed && !m_timer.isActive())
        m_timer.start();
    else if (!needed && m_timer.isActive())
        m_timer.stop();
}

} // namespace quorvel::audio
