#pragma once

#include "AudioBackend.h"
#include "BlockRecorder.h"
#include "NullOutputStream.h"

// Null outputs (paced in real time like a sound card) whose blocks one recorder keeps; every
// device uid is the same recorder. Keeps a pointer to the last output for its underflow count.
class RecordingBackend final : public quorvel::audio::AudioBackend {
public:
    explicit RecordingBackend(double capacitySeconds) : m_capacitySeconds(capacitySeconds) {}

    const char* name() const override { return "recording"; }
    std::unique_ptr<quorvel::audio::AudioOutputStream> openStream(const std::optional<std::string>&,
                                                                  const quorvel::audio::AudioStreamFormat& format,
                                                                  quorvel::audio::AudioRenderer& renderer) override
    {
        m_recorder.prepare(format, m_capacitySeconds);
        auto stream = std::make_unique<quorvel::audio::NullOutputStream>(format, renderer, &m_recorder);
        m_last = stream.get();
        return stream;
    }
    BlockRecorder& recorder() { return m_recorder; }
    quorvel::audio::NullOutputStream* stream() const { return m_last; }

private:
    double m_capacitySeconds;
    BlockRecorder m_recorder;
    quorvel::audio::NullOutputStream* m_last = nullptr;
};
