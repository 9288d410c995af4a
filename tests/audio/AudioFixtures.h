#pragma once

// Audio files for the engine's tests, written by code (exact float samples) or converted from
// such a file by ffmpeg.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstdint>
#include <functional>

namespace quorvel::fixtures {

// A 32-bit float WAV file of `frames` frames whose sample of channel c at frame n is signal(n, c).
inline bool writeFloatWave(const QString& path, int sampleRate, int channels, std::int64_t frames,
                           const std::function<float(std::int64_t, int)>& signal)
{
    QByteArray data;
    data.reserve(qsizetype(frames * channels * 4));
    for (std::int64_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c) {
            const float sample = signal(n, c);
            char bytes[4];
            qToLittleEndian(sample, bytes);
            data.append(bytes, 4);
        }
    auto u32 = [](std::uint32_t value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        return QByteArray(bytes, 4);
    };
    auto u16 = [](std::uint16_t value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        return QByteArray(bytes, 2);
    };
    QByteArray format = u16(3) + u16(std::uint16_t(channels)) + u32(std::uint32_t(sampleRate))
        + u32(std::uint32_t(sampleRate * channels * 4)) + u16(std::uint16_t(channels * 4)) + u16(32) + u16(0);
    QByteArray body = QByteArray("WAVE") + "fmt " + u32(std::uint32_t(format.size())) + format + "fact" + u32(4)
        + u32(std::uint32_t(frames)) + "data" + u32(std::uint32_t(data.size())) + data;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("RIFF" + u32(std::uint32_t(body.size())) + body) > 0;
}

// Converts `source` with ffmpeg (codec options in `arguments`) into `target`.
inline bool convertWithFfmpeg(const QString& source, const QString& target, const QStringList& arguments = {})
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-v", "error", "-y", "-i", source} + arguments + QStringList{target});
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace quorvel::fixtures
