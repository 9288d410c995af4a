/*
 * Exercises the decoding path ahead of real use: run writes two short generated WAV files into a
 * temporary folder, and decodeFile takes each through a reader, a decoder and a ring.
 * startInBackground queues run behind the module's load, on the load's own thread. A process-wide
 * flag lets just one call of run do the work.
 */
#include "DecodingWarmUp.h"

#include "AudioFileReader.h"
#include "DecodingLibrary.h"
#include "SampleRing.h"
#include "VoiceDecoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <QtEndian>

#include <atomic>
#include <cstring>
#include <cmath>
#include <cstdint>

namespace quorvel::audio {

namespace {

constexpr int kFrames = 4096;
constexpr auto kDecodeTimeout = std::chrono::milliseconds(2000);

void append16(QByteArray& bytes, std::uint16_t value)
{
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void append32(QByteArray& bytes, std::uint32_t value)
{
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A stereo WAV of a quiet tone: format tag 1 (integer PCM, 16 bits) or 3 (float, 32 bits).
QByteArray waveFile(int rate, bool floatSamples)
{
    const int bytesPerSample = floatSamples ? 4 : 2;
    const std::uint32_t dataBytes = std::uint32_t(kFrames * 2 * bytesPerSample);
    QByteArray bytes("RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36. With 16-bit samples the data is 4096 * 2 * 2 = 16384 bytes, so
    // 16420 is written.
    append32(bytes, 36 + dataBytes);
    bytes.append("WAVEfmt ");
    append32(bytes, 16);
    append16(bytes, floatSamples ? 3 : 1);
    append16(bytes, 2);
    append32(bytes, std::uint32_t(rate));
    append32(bytes, std::uint32_t(rate * 2 * bytesPerSample));
    append16(bytes, std::uint16_t(2 * bytesPerSample));
    append16(bytes, std::uint16_t(8 * bytesPerSample));
    bytes.append("data");
    append32(bytes, dataBytes);
    for (int frame = 0; frame < kFrames; ++frame) {
        const float sample = 0.1f * float(std::sin(double(frame) * 0.05));
        for (int channel = 0; channel < 2; ++channel) {
            if (floatSamples) {
                std::uint32_t bits = 0;
                static_assert(sizeof bits == sizeof sample);
                std::memcpy(&bits, &sample, sizeof bits);
                append32(bytes, bits);
            } else {
                append16(bytes, std::uint16_t(std::int16_t(std::lround(sample * 32767.0f))));
            }
        }
    }
    return bytes;
}

} // namespace

bool DecodingWarmUp::run(const QString& folder, int outputRate)
{
    static std::atomic<bool> done{false};
    // The flag is set before the work starts, so true here means that a run has begun, not that it
    // finished or succeeded.
    if (done.exchange(true))
        return true;
    QTemporaryDir dir(folder + QStringLiteral("/quorvel-warm-up-XXXXXX"));
    if (!dir.isValid())
        return false;
    bool ok = true;
    // The two rates differ, so whatever outputRate is, at least one file has to be resampled.
    for (const auto& [rate, floatSamples] : {std::pair{44100, false}, std::pair{48000, true}}) {
        const QString path = dir.filePath(QStringLiteral("warm-up-%1.wav").arg(rate));
        QFile file(path);
        // QFile buffers writes, so a full disk may show up only at the flush.
        if (!file.open(QIODevice::WriteOnly) || file.write(waveFile(rate, floatSamples)) < 0 || !file.flush()) {
            ok = false;
            continue;
        }
        file.close();
        // decodeFile stands first so that an earlier failure does not skip the second file.
        ok = decodeFile(path, outputRate) && ok;
    }
    return ok;
}

void DecodingWarmUp::startInBackground(const QString& folder, int outputRate)
{
    DecodingLibrary::loadInBackground([folder, outputRate] { (void)run(folder, outputRate); });
}

bool DecodingWarmUp::decodeFile(const QString& path, int outputRate)
{
    auto reader = AudioFileReader::open(path);
    if (!reader)
        return false;
    // Declared before the decoder, which refers to it, and so destroyed after it.
    SampleRing ring(2 * kFrames);
    VoiceDecoder decoder(std::move(reader.value()), ring, outputRate);
    if (!decoder.start(1, 0))
        return false;
    const bool ready = decoder.waitUntilReady(1, kFrames / 2, kDecodeTimeout);
    return ready && !decoder.hasFailed();
}

} // namespace quorvel::audio
