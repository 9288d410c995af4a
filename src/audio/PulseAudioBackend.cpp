#include "PulseAudioBackend.h"

#include "PulseAudioOutputStream.h"
#include "PulseContext.h"

namespace quorvel::audio {

namespace {
constexpr const char* clientName = "Quorvel Player";
}

PulseAudioBackend::PulseAudioBackend(std::chrono::milliseconds connectTimeout)
    : m_connectTimeout(connectTimeout)
{
}

std::unique_ptr<AudioOutputStream> PulseAudioBackend::openStream(const std::optional<std::string>& deviceUid,
                                                                 const AudioStreamFormat& format,
                                                                 AudioRenderer& renderer)
{
    std::unique_ptr<PulseContext> connection = PulseContext::connect(clientName, m_connectTimeout);
    if (!connection)
        return nullptr;
    return PulseAudioOutputStream::open(std::move(connection), deviceUid, format, renderer);
}

bool PulseAudioBackend::serverAnswers(std::chrono::milliseconds timeout)
{
    return PulseContext::connect(clientName, timeout) != nullptr;
}

} // namespace quorvel::audio
