/*
 * Opens streams that render on request and keeps a plain pointer to each, to look them up by
 * device. The caller owns the stream, whose destructor calls forget(), so the backend must outlive
 * its streams.
 */
#include "OfflineBackend.h"

#include "OfflineOutputStream.h"

#include <algorithm>

namespace quorvel::audio {

OfflineBackend::~OfflineBackend() = default;

std::unique_ptr<AudioOutputStream> OfflineBackend::openStream(const std::optional<std::string>& deviceUid,
                                                              const AudioStreamFormat& format, AudioRenderer& renderer)
{
    // The default device has no uid and is not refused here.
    if (deviceUid && m_unavailable.count(*deviceUid))
        return nullptr;
    if (format.sampleRate <= 0 || format.channels <= 0 || format.periodFrames <= 0)
        return nullptr;
    auto stream = std::make_unique<OfflineOutputStream>(*this, deviceUid, format, renderer);
    m_streams.push_back(stream.get());
    return stream;
}

OfflineOutputStream* OfflineBackend::stream(const std::optional<std::string>& deviceUid) const
{
    // With two streams open on one device the older is found; an empty optional matches only a
    // stream opened without a uid.
    for (OfflineOutputStream* stream : m_streams)
        if (stream->deviceUid() == deviceUid)
            return stream;
    return nullptr;
}

void OfflineBackend::forget(OfflineOutputStream* stream)
{
    m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
}

} // namespace quorvel::audio
