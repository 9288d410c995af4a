#pragma once

#include "AudioBackend.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::audio {

class OfflineOutputStream;

// Outputs that render on demand into memory, for rendering files and for tests that check the
// sound sample by sample. Any device uid opens (each uid its own stream) unless it was declared
// unavailable. The streams stay owned by whoever opened them; the backend only finds them.
// Used from one thread.
class OfflineBackend final : public AudioBackend {
public:
    OfflineBackend() = default;
    ~OfflineBackend() override;
    OfflineBackend(const OfflineBackend&) = delete;
    OfflineBackend& operator=(const OfflineBackend&) = delete;

    const char* name() const override { return "offline"; }
    std::unique_ptr<AudioOutputStream> openStream(const std::optional<std::string>& deviceUid,
                                                  const AudioStreamFormat& format, AudioRenderer& renderer) override;

    // The open stream of that device (none: the default device), or null.
    OfflineOutputStream* stream(const std::optional<std::string>& deviceUid = std::nullopt) const;
    std::vector<OfflineOutputStream*> streams() const { return m_streams; }

    // Opening a stream to this device fails from now on, as with a device that is not there.
    void setDeviceUnavailable(const std::string& deviceUid) { m_unavailable.insert(deviceUid); }

private:
    friend class OfflineOutputStream;
    void forget(OfflineOutputStream* stream);

    std::vector<OfflineOutputStream*> m_streams;
    std::set<std::string> m_unavailable;
};

} // namespace quorvel::audio
