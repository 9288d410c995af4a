#pragma once

#include "AudioBackend.h"
#include "AudioOutputStream.h"
#include "OutputMixer.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::audio {

class Voice;

// One device in use by the engine: the output stream and the mixer it renders. Main thread only
// (the mixer's render side runs on the stream's thread).
//
// When its device stream fails (the sound server went away) the output keeps its mixer and voices
// and renders them into nothing in real time on a stand-in stream, so that every voice's clock
// keeps running; reopen() puts a device stream back in its place. Only one stream renders the
// mixer at a time: the one going is stopped before the next one starts.
class EngineOutput {
public:
    // Opens and starts a stream to the device (none: the default device) in the given format;
    // null when the backend cannot open it, it does not start, or it runs another format.
    static std::unique_ptr<EngineOutput> open(AudioBackend& backend, const std::optional<QString>& deviceUid,
                                              const AudioStreamFormat& format);
    // An output to the device that renders into nothing until reopen() succeeds: for a voice sent
    // to a device while the server is away. Null when the stand-in does not start.
    static std::unique_ptr<EngineOutput> openAway(const std::optional<QString>& deviceUid,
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

    // Rendering into nothing while its device stream is gone.
    bool isAway() const { return m_away; }
    // Playing on another device than its own (the server moved it, or it was reopened on the
    // default device because its own was not there).
    bool isDisplaced() const { return !m_away && (m_onDefault || m_stream->isDisplaced()); }
    // Swaps the failed device stream for the stand-in. False when the stand-in does not start.
    bool goAway(const AudioStreamFormat& format);
    // Opens a device stream on its own device again, or (with `orDefault`, when its own is not
    // there) on the default device, and swaps it in for the stream that renders now. False when
    // none opens; what rendered keeps rendering then.
    bool reopen(AudioBackend& backend, const AudioStreamFormat& format, bool orDefault);

    // When the next reopen() is due, and how many have failed in a row.
    std::chrono::steady_clock::time_point nextAttempt() const { return m_nextAttempt; }
    int failedAttempts() const { return m_failedAttempts; }
    void scheduleAttempt(std::chrono::steady_clock::time_point when, int failedAttempts)
    {
        m_nextAttempt = when;
        m_failedAttempts = failedAttempts;
    }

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
    static std::unique_ptr<AudioOutputStream> openPlayable(AudioBackend& backend,
                                                           const std::optional<QString>& deviceUid,
                                                           const AudioStreamFormat& format, OutputMixer& mixer);
    void replaceStream(std::unique_ptr<AudioOutputStream> next);

    std::optional<QString> m_deviceUid;
    // Declared before the stream: the stream renders the mixer and must go first.
    std::unique_ptr<OutputMixer> m_mixer;
    std::unique_ptr<AudioOutputStream> m_stream;
    bool m_stopped = false;
    bool m_away = false;
    bool m_onDefault = false;
    double m_deviceBufferSeconds = 0.0;  // the device stream's, while away
    std::chrono::steady_clock::time_point m_nextAttempt{};
    int m_failedAttempts = 0;
    std::uint64_t m_underflowsSeen = 0;
    std::uint64_t m_soundingBlocksSeen = 0;
};

} // namespace quorvel::audio
