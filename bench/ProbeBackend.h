#pragma once

#include "AudioBackend.h"
#include "NullOutputStream.h"
#include "SoundProbe.h"

// Null outputs (paced in real time like a sound card) watched by one sound probe.
class ProbeBackend final : public quorvel::audio::AudioBackend {
public:
    const char* name() const override { return "probe"; }
    std::unique_ptr<quorvel::audio::AudioOutputStream> openStream(const std::optional<std::string>&,
                                                                  const quorvel::audio::AudioStreamFormat& format,
                                                                  quorvel::audio::AudioRenderer& renderer) override
    {
        return std::make_unique<quorvel::audio::NullOutputStream>(format, renderer, &m_probe);
    }
    SoundProbe& probe() { return m_probe; }

private:
    SoundProbe m_probe;
};
