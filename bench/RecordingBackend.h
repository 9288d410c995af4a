/*
 * Gives the caller ownership of each stream it opens but remembers its address, so a benchmark can
 * read the recording back through stream() while the caller runs the output.
 */
#pragma once

#include "AudioBackend.h"
#include "RecordingOutputStream.h"

// Opens RecordingOutputStreams (every device uid is the same recorder) and keeps a pointer to the
// last one.
class RecordingBackend final : public quorvel::audio::AudioBackend {
public:
    explicit RecordingBackend(double capacitySeconds) : m_capacitySeconds(capacitySeconds) {}

    const char* name() const override { return "recording"; }
    std::unique_ptr<quorvel::audio::AudioOutputStream> openStream(const std::optional<std::string>&,
                                                                  const quorvel::audio::AudioStreamFormat& format,
                                                                  quorvel::audio::AudioRenderer& renderer) override
    {
        auto stream = std::make_unique<RecordingOutputStream>(format, renderer, m_capacitySeconds);
        m_last = stream.get();
        return stream;
    }
    // Null until the first openStream(); valid only while the caller keeps that stream alive.
    RecordingOutputStream* stream() const { return m_last; }

private:
    // Sizes each stream's buffers: 2 s at 48000 Hz in 480-frame periods gives 200 + 1 blocks.
    double m_capacitySeconds;
    RecordingOutputStream* m_last = nullptr;
};
