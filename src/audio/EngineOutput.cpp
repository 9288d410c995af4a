#include "EngineOutput.h"

#include "NullOutputStream.h"

namespace quorvel::audio {

EngineOutput::EngineOutput(std::optional<QString> deviceUid)
    : m_deviceUid(std::move(deviceUid)), m_mixer(std::make_unique<OutputMixer>())
{
}

EngineOutput::~EngineOutput()
{
    // The stream is null when opening failed; m_stopped is set when it would not start or
    // shutDown() has already stopped it.
    if (m_stream && !m_stopped)
        m_stream->stop();
}

std::unique_ptr<AudioOutputStream> EngineOutput::openPlayable(AudioBackend& backend,
                                                              const std::optional<QString>& deviceUid,
                                                              const AudioStreamFormat& format, OutputMixer& mixer)
{
    std::optional<std::string> uid;
    if (deviceUid)
        uid = deviceUid->toStdString();
    std::unique_ptr<AudioOutputStream> stream = backend.openStream(uid, format, mixer);
    // Voices hold stereo at the engine's rate: a stream that runs another rate would play them
    // at the wrong speed.
    if (stream && (stream->sampleRate() != format.sampleRate || stream->channelCount() < 1))
        return nullptr;
    return stream;
}

std::unique_ptr<EngineOutput> EngineOutput::open(AudioBackend& backend, const std::optional<QString>& deviceUid,
                                                 const AudioStreamFormat& format)
{
    std::unique_ptr<EngineOutput> output(new EngineOutput(deviceUid));
    output->m_stream = openPlayable(backend, deviceUid, format, *output->m_mixer);
    if (!output->m_stream)
        return nullptr;
    if (!output->m_stream->start()) {
        output->m_stopped = true;
        return nullptr;
    }
    return output;
}

std::unique_ptr<EngineOutput> EngineOutput::openAway(const std::optional<QString>& deviceUid,
                                                     const AudioStreamFormat& format)
{
    std::unique_ptr<EngineOutput> output(new EngineOutput(deviceUid));
    output->m_stream = std::make_unique<NullOutputStream>(format, *output->m_mixer);
    output->m_away = true;
    if (!output->m_stream->start()) {
        output->m_stopped = true;
        return nullptr;
    }
    return output;
}

void EngineOutput::replaceStream(std::unique_ptr<AudioOutputStream> next)
{
    // The old stream must be idle before the assignment below destroys it and the caller starts
    // the next one on the same mixer.
    if (!m_stopped)
        m_stream->stop();
    m_stream = std::move(next);
    m_stopped = false;
    // Each stream has its own underflow count, so the mark moves to the new stream's; the old mark
    // would be compared with an unrelated counter.
    m_underflowsSeen = m_stream->underflowCount();
}

bool EngineOutput::goAway(const AudioStreamFormat& format)
{
    if (!m_away)
        m_deviceBufferSeconds = m_stream->bufferSeconds();
    auto standIn = std::make_unique<NullOutputStream>(format, *m_mixer);
    replaceStream(std::move(standIn));
    m_away = true;
    m_onDefault = false;
    if (!m_stream->start()) {
        m_stopped = true;
        return false;
    }
    return true;
}

bool EngineOutput::reopen(AudioBackend& backend, const AudioStreamFormat& format, bool orDefault)
{
    bool onDefault = false;
    // The current stream is left alone during these attempts, so a failure to open changes
    // nothing.
    std::unique_ptr<AudioOutputStream> next = openPlayable(backend, m_deviceUid, format, *m_mixer);
    // Without a uid the first attempt already asked for the default device, so there is nothing
    // else to try.
    if (!next && m_deviceUid && orDefault) {
        next = openPlayable(backend, std::nullopt, format, *m_mixer);
        onDefault = true;
    }
    if (!next)
        return false;
    // Read before the swap, which destroys the stream holding the value. With 0.04 s saved while
    // away and 0.02 s on the new stream, the new one is asked for 0.04 s.
    const double grownBuffer = m_away ? m_deviceBufferSeconds : m_stream->bufferSeconds();
    replaceStream(std::move(next));
    // A buffer grown after dropouts stays grown on the stream that takes over.
    if (grownBuffer > m_stream->bufferSeconds())
        (void)m_stream->setBufferSeconds(grownBuffer);
    if (m_stream->start()) {
        m_away = false;
        m_onDefault = onDefault;
        return true;
    }
    // It opened but would not start: into nothing again, so the clocks keep running, and the
    // engine tries again later.
    (void)goAway(format);
    return false;
}

std::vector<Voice*> EngineOutput::shutDown()
{
    if (!m_stopped) {
        m_stream->stop();
        m_stopped = true;
    }
    // Voices are reclaimed only after the stop, when the stream no longer renders them; a second
    // call skips the stop.
    return m_mixer->reclaimAfterStop();
}

} // namespace quorvel::audio
