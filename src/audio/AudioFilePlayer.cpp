#include "AudioFilePlayer.h"

#include "AudioEngine.h"
#include "DecibelScale.h"
#include "GenerationStamp.h"
#include "Voice.h"
#include "VoiceDecoder.h"

#include <algorithm>
#include <cmath>

namespace quorvel::audio {

namespace {
// prepareToPlay waits until this many periods, and at least this much sound (and the engine's
// buffer, which a start may be written over), are decoded: enough that the first blocks never
// wait on the decoder, which then keeps well ahead.
constexpr int kPreparedPeriods = 4;
constexpr int kPreparedMilliseconds = 8;

std::uint64_t preparedFrames(const AudioEngine& engine)
{
    return std::uint64_t(std::max({kPreparedPeriods * engine.periodFrames(),
                                   kPreparedMilliseconds * engine.sampleRate() / 1000, engine.bufferFrames()}));
}

// A decoder this late is stuck; play goes on and the render fills with silence meanwhile.
constexpr auto kPrepareTimeout = std::chrono::milliseconds(1000);
// How long a jump of a playing voice waits for its first frames, so that it can be written over
// the queued sound whole; a slower decoder makes it start later in what is written over.
constexpr auto kJumpWait = std::chrono::milliseconds(12);

MixerCommand command(MixerCommand::Type type)
{
    MixerCommand made;
    made.type = type;
    return made;
}
} // namespace

AudioFilePlayer::AudioFilePlayer(AudioEngine& engine, const QString& path, std::unique_ptr<AudioFileReader> reader)
    : m_engine(&engine), m_path(path), m_reader(std::move(reader))
{
    m_fileRate = m_reader->sampleRate();
    m_lengthFrames = m_reader->lengthInFrames();
    m_channelCount = m_reader->channelCount();
    m_voice = engine.createVoice();
    MixerCommand seek = command(MixerCommand::Type::seek);
    seek.generation = m_generation;
    engine.send(m_voice, seek);
    connect(&engine, &AudioEngine::polled, this, &AudioFilePlayer::readTelemetry);
}

AudioFilePlayer::~AudioFilePlayer()
{
    stopDecoder();
    if (m_engine)
        m_engine->releaseVoice(m_voice);
}

Expected<std::unique_ptr<AudioFilePlayer>, AudioFileError> AudioFilePlayer::create(AudioEngine& engine,
                                                                                   const QString& path,
                                                                                   QObject* parent)
{
    auto reader = AudioFileReader::open(path);
    if (!reader)
        return reader.takeError();
    std::unique_ptr<AudioFilePlayer> player(new AudioFilePlayer(engine, path, std::move(reader.value())));
    player->setParent(parent);
    return player;
}

std::unique_ptr<AudioFilePlayer> AudioFilePlayer::create(AudioEngine& engine, const QString& path,
                                                         std::unique_ptr<AudioFileReader> opened)
{
    return std::unique_ptr<AudioFilePlayer>(new AudioFilePlayer(engine, path, std::move(opened)));
}

bool AudioFilePlayer::prepareToPlay()
{
    if (!m_engine || !m_engine->routeVoice(m_voice, m_deviceUid))
        return false;
    if (!m_decoder) {
        m_decoder = std::make_unique<VoiceDecoder>(std::move(m_reader), m_voice->ring(), m_engine->sampleRate());
        if (!m_decoder->start(m_generation, m_originFrame)) {
            stopDecoder();
            return false;
        }
    }
    // An offline output fills its sources itself before each block; nothing to wait for here.
    if (!m_engine->isPulledByCaller(m_voice)) {
        const std::uint64_t frames = preparedFrames(*m_engine);
        if (!m_decoder->waitUntilReady(m_generation, frames, std::chrono::milliseconds(0))) {
            // After a seek of a voice that holds unplayed sound (one paused, or halted at its trim
            // end), the decoder finds room only once the render thread has taken the seek and
            // dropped the old sound: a seek still held in the caller's batch would have the decoder
            // wait out the whole timeout.
            m_engine->queueHeldCommands();
            (void)m_decoder->waitUntilReady(m_generation, frames, kPrepareTimeout);
        }
    }
    return !m_decoder->hasFailed();
}

bool AudioFilePlayer::play()
{
    if (!m_engine)
        return false;
    if (m_playing)
        return true;
    if (hasReachedEnd())
        return false;
    // A pause written over queued sound took back frames the ring has gone past: decode again from
    // the first one not heard.
    if (m_voice->telemetry().takenBackGeneration() == m_generation)
        setCurrentTime(currentTime());
    if (!prepareToPlay())
        return false;
    if (!m_engine->send(m_voice, command(MixerCommand::Type::play)))
        return false;
    m_playing = true;
    return true;
}

bool AudioFilePlayer::playAfter(const AudioFilePlayer& leader, bool atArmedEnd)
{
    if (!m_engine || !prepareToPlay())
        return false;
    MixerCommand follow = command(MixerCommand::Type::follow);
    follow.leader = leader.m_voice;
    follow.generation = leader.m_generation;
    follow.atArmedEnd = atArmedEnd;
    if (!m_engine->send(m_voice, follow))
        return false;
    m_playing = true;
    return true;
}

void AudioFilePlayer::startIfStillWaiting()
{
    if (m_engine && m_playing && !hasSounded())
        m_engine->send(m_voice, command(MixerCommand::Type::play));
}

bool AudioFilePlayer::hasSounded() const
{
    const std::uint64_t position = m_voice->telemetry().position();
    return m_voice->telemetry().endedGeneration() == m_generation
        || (GenerationStamp::generation(position) == m_generation && GenerationStamp::index(position) > 0);
}

void AudioFilePlayer::pause()
{
    if (!m_engine || !m_playing)
        return;
    m_engine->send(m_voice, command(MixerCommand::Type::pause));
    m_playing = false;
}

void AudioFilePlayer::stop()
{
    if (!m_engine)
        return;
    const double position = currentTime();
    pause();
    m_engine->unrouteVoice(m_voice);
    stopDecoder();
    // The next start decodes afresh from where this one stopped.
    setCurrentTime(position);
}

double AudioFilePlayer::currentTime() const
{
    const double origin = double(m_originFrame) / m_fileRate;
    if (m_voice->telemetry().endedGeneration() == m_generation)
        return duration();
    const std::uint64_t position = m_voice->telemetry().position();
    if (GenerationStamp::generation(position) != m_generation || !m_engine)
        return origin;  // the output has not reached the new position yet
    const double played = double(GenerationStamp::index(position)) / double(m_engine->sampleRate());
    return std::min(origin + played, duration());
}

void AudioFilePlayer::setCurrentTime(double seconds)
{
    if (!m_engine)
        return;
    const double limited = std::isfinite(seconds) ? std::clamp(seconds, 0.0, duration()) : 0.0;
    m_generation = GenerationStamp::next(m_generation);
    m_originFrame = std::min<std::int64_t>(std::llround(limited * m_fileRate), m_lengthFrames);
    MixerCommand seek = command(MixerCommand::Type::seek);
    seek.generation = m_generation;
    m_engine->send(m_voice, seek);
    // The voice may have run to the end of the old position meanwhile and stopped by itself; it
    // runs on from the new one, silent when its sound had ended.
    if (m_playing)
        m_engine->send(m_voice, command(MixerCommand::Type::keepPlaying));
    if (!m_decoder)
        return;
    m_decoder->seek(m_generation, m_originFrame);
    if (m_playing && !m_engine->isPulledByCaller(m_voice))
        (void)m_decoder->waitUntilReady(m_generation, preparedFrames(*m_engine), kJumpWait);
}

double AudioFilePlayer::duration() const
{
    return double(m_lengthFrames) / m_fileRate;
}

void AudioFilePlayer::setVolume(float volume)
{
    setVolume(volume, 0.0);
}

void AudioFilePlayer::setVolume(float volume, double fadeDuration)
{
    m_volume = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
    if (!m_engine)
        return;
    MixerCommand change = command(MixerCommand::Type::setVolume);
    change.volume = m_volume;
    if (std::isfinite(fadeDuration) && fadeDuration > 0)
        change.rampFrames = std::llround(fadeDuration * m_engine->sampleRate());
    change.serial = m_volumeSerial + 1;
    // A command the queue refused never arrives: only an accepted one is waited for.
    if (m_engine->send(m_voice, change))
        m_volumeSerial = change.serial;
}

bool AudioFilePlayer::isVolumeSettled() const
{
    return m_voice->telemetry().settledVolume() == m_volumeSerial;
}

void AudioFilePlayer::armEnd(double seconds, double fadeDuration)
{
    if (!m_engine)
        return;
    MixerCommand arm = command(MixerCommand::Type::armEnd);
    arm.generation = m_generation;
    arm.frame = framesFromOrigin(seconds);
    if (std::isfinite(fadeDuration) && fadeDuration > 0)
        arm.rampFrames = std::llround(fadeDuration * m_engine->sampleRate());
    m_engine->send(m_voice, arm);
}

bool AudioFilePlayer::hasPlayedTo(double seconds) const
{
    const std::int64_t frames = framesFromOrigin(seconds);
    if (frames <= 0 || m_voice->telemetry().endedGeneration() == m_generation)
        return true;
    const std::uint64_t position = m_voice->telemetry().position();
    return GenerationStamp::generation(position) == m_generation
        && GenerationStamp::index(position) >= std::uint64_t(frames);
}

std::int64_t AudioFilePlayer::framesFromOrigin(double seconds) const
{
    if (!m_engine || !std::isfinite(seconds))
        return 0;
    const double fromOrigin = seconds - double(m_originFrame) / m_fileRate;
    return std::max<std::int64_t>(std::llround(fromOrigin * m_engine->sampleRate()), 0);
}

bool AudioFilePlayer::setCurrentDevice(const std::optional<QString>& deviceUid)
{
    m_deviceUid = deviceUid && !deviceUid->isEmpty() ? deviceUid : std::nullopt;
    if (!m_engine || !m_engine->isRouted(m_voice))
        return true;  // taken up by the next prepare
    return m_engine->routeVoice(m_voice, m_deviceUid);
}

void AudioFilePlayer::updateMeters()
{
    for (int channel = 0; channel < 2; ++channel) {
        const float peak = m_voice->telemetry().takePeak(channel);
        m_peakPower[channel] = peak > 0.0f ? std::max(float(DecibelScale::decibels(peak)), silentPower) : silentPower;
    }
}

float AudioFilePlayer::peakPowerForChannel(int channel) const
{
    return channel == 0 || channel == 1 ? m_peakPower[channel] : silentPower;
}

void AudioFilePlayer::readTelemetry()
{
    if (!m_playing || !m_engine)
        return;
    if (m_voice->telemetry().endedGeneration() == m_generation) {
        m_playing = false;
        const bool successfully = !m_decoder || !m_decoder->hasFailed();
        emit finishedPlaying(successfully);  // last: the receiver may delete this player
        return;
    }
    if (!m_engine->isRouted(m_voice)) {
        // The device went away: the voice comes back silent so that a later prepare does not
        // start it by itself.
        m_engine->send(m_voice, command(MixerCommand::Type::pause));
        m_playing = false;
    }
}

bool AudioFilePlayer::hasReachedEnd() const
{
    return m_voice->telemetry().endedGeneration() == m_generation || m_originFrame >= m_lengthFrames;
}

void AudioFilePlayer::stopDecoder()
{
    if (!m_decoder)
        return;
    m_reader = m_decoder->stop();
    m_decoder.reset();
}

} // namespace quorvel::audio
