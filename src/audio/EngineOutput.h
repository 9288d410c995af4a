#pragma once

#include "AudioBackend.h"
#include "AudioOutputStream.h"
#include "OutputMixer.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::audio {

class Voice;

// One device in use by the engine: the output stream and the mixer it renders. Main thread only
// (the mixer's render side runs on the stream's thread).
class EngineOutput {
public:
    // Opens and starts a stream to the device (none: the default device) in the given format;
    // null when the backend cannot open it, it does not start, or it runs another format.
    static std::unique_ptr<EngineOutput> open(AudioBackend& backend, const std::optional<QString>& deviceUid,
                                              const AudioStreamFormat& format);
    // Stops the stream.
    ~EngineOutput();
    EngineOutput(const EngineOutput&) = delete;
    EngineOutput& operator=(const EngineOutput&) = delete;

    const std::optional<QString>& deviceUid() const { return m_deviceUid; }
    OutputMixer& mixer() { return *m_mixer; }
    AudioOutputStream& stream() { return *m_stream; }
    bool hasFailed() const { return m_stream->hasFailed(); }
    bool isPulledByCaller() const { return m_stream->isPulledByCaller(); }

    // The stream's underflow count when the engine last looked.
    std::uint64_t underflowsSeen() const { return m_underflowsSeen; }
    void setUnderflowsSeen(std::uint64_t count) { m_underflowsSeen = count; }
    // Whether sound went out since the last call (or a voice is playing now).
    bool takeSounded()
    {
        const std::uint64_t blocks = m_mixer->soundingBlocks();
        const bool sounded = blocks != m_soundingBlocksSeen;
        m_soundingBlocksSeen = blocks;
        return sounded;
    }

    // Stops the stream for good and returns every voice its mixer still held.
    std::vector<Voice*> shutDown();

private:
    explicit EngineOutput(std::optional<QString> deviceUid);

    std::optional<QString> m_deviceUid;
    // Declared before the stream: the stream renders the mixer and must go first.
    std::unique_ptr<OutputMixer> m_mixer;
    std::unique_ptr<AudioOutputStream> m_stream;
    bool m_stopped = false;
    std::uint64_t m_underflowsSeen = 0;
    std::uint64_t m_soundingBlocksSeen = 0;
};

} // namespace quorvel::audio
