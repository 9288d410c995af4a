#pragma once

#include "AudioBackend.h"
#include "ProbeOutputStream.h"

// Opens ProbeOutputStreams and keeps a pointer to the last one.
class ProbeBackend final : public quorvel::audio::AudioBackend {
public:
    const char* name() const override { return "probe"; }
    std::unique_ptr<quorvel::audio::AudioOutputStream> openStream(const std::optional<std::string>&,
                                                                  const quorvel::audio::AudioStreamFormat& format,
                                                                  quorvel::audio::AudioRenderer& renderer) override
    {
        auto stream = std::make_unique<ProbeOutputStream>(format.sampleRate, format.periodFrames, renderer);
        m_last = stream.get();
        return stream;
    }
    ProbeOutputStream* stream() const { return m_last; }

private:
    ProbeOutputStream* m_last = nullptr;
};
