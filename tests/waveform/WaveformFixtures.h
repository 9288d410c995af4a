#pragma once

// Audio files for the waveform tests, written sample by sample so that every peak is known.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <functional>

namespace quorvel::fixtures {

// A 32-bit float WAV file of `frames` frames whose sample of channel c at frame i is signal(i, c).
inline bool writeFloatWave(const QString& path, qint64 frames, int channels, int sampleRate,
    const std::function<float(qint64, int)>& signal)
{
    const auto u32 = [](QByteArray& bytes, quint32 value) {
        char raw[4];
        qToLittleEndian(value, raw);
        bytes.append(raw, 4);
    };
    const auto u16 = [](QByteArray& bytes, quint16 value) {
        char raw[2];
        qToLittleEndian(value, raw);
        bytes.append(raw, 2);
    };
    const quint32 dataBytes = quint32(frames * channels * 4);
    QByteArray bytes;
    bytes.reserve(44 + qsizetype(dataBytes));
    bytes.append("RIFF");
    u32(bytes, 36 + dataBytes);
    bytes.append("WAVEfmt ");
    u32(bytes, 16);
    u16(bytes, 3);  // IEEE float
    u16(bytes, quint16(channels));
    u32(bytes, quint32(sampleRate));
    u32(bytes, quint32(sampleRate * channels * 4));
    u16(bytes, quint16(channels * 4));
    u16(bytes, 32);
    bytes.append("data");
    u32(bytes, dataBytes);
    for (qint64 i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            char raw[4];
            qToLittleEndian(signal(i, c), raw);
            bytes.append(raw, 4);
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Silence with a single sample of `amplitude` at frame `spikeFrame` of channel 0.
inline bool writeSpikeWave(const QString& path, qint64 frames, int sampleRate, qint64 spikeFrame, float amplitude)
{
    return writeFloatWave(path, frames, 1, sampleRate,
        [&](qint64 i, int) { return i == spikeFrame ? amplitude : 0.0f; });
}

} // namespace quorvel::fixtures
