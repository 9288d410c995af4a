#include "EngineOutput.h"

namespace quorvel::audio {

EngineOutput::EngineOutput(std::optional<QString> deviceUid)
    : m_deviceUid(std::move(deviceUid)), m_mixer(std::make_unique<OutputMixer>())
{
}

EngineOutput::~EngineOutput()
{
    if (m_stream && !m_stopped)
        m_stream->stop();
}

std::unique_ptr<EngineOutput> EngineOutput::open(AudioBackend& backend, const std::optional<QString>& deviceUid,
                                                 const AudioStreamFormat& format)
{
    std::unique_ptr<EngineOutput> output(new EngineOutput(deviceUid));
    std::optional<std::string> uid;
    if (deviceUid)
        uid = deviceUid->toStdString();
    output->m_stream = backend.openStream(uid, format, *output->m_mixer);
    if (!output->m_stream)
        return nullptr;
    // Voices hold stereo at the engine's rate: a stream that runs another rate would play them
    // at the wrong speed.
    if (output->m_stream->sampleRate() != format.sampleRate || output->m_stream->channelCount() < 1) {
        output->m_stopped = true;
        return nullptr;
    }
    if (!output->m_stream->start()) {
        output->m_stopped = true;
        return nullptr;
    }
    return output;
}

std::vector<Voice*> EngineOutput::shutDown()
{
    if (!m_stopped) {
        m_stream->stop();
        m_stopped = true;
    }
    return m_mixer->reclaimAfterStop();
}

} // namespace quorvel::audio
