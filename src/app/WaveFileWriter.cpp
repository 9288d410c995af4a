/*
 * Streams float samples into a WAV file whose sizes are known only at the end. `open` writes a
 * header for zero frames, each `write` converts a block to little-endian and counts its frames,
 * and `finish` overwrites the header with the real sizes before committing. Errors go through
 * `fail`, which also gives up the temporary file.
 */
#include "WaveFileWriter.h"

#include <QtEndian>

namespace quorvel {

namespace {
constexpr int kBytesPerSample = 4;
constexpr std::uint16_t kIeeeFloatFormat = 3;
// RIFF sizes are 32-bit: the header plus the data must stay below 4 GiB.
constexpr std::int64_t kMaxDataBytes = 0xFFFFFFFFll - 64;

void append16(QByteArray& bytes, std::uint16_t value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void append32(QByteArray& bytes, std::uint32_t value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}
} // namespace

WaveFileWriter::WaveFileWriter(const QString& path, int sampleRate, int channels)
    : m_file(path), m_sampleRate(sampleRate), m_channels(channels)
{
}

bool WaveFileWriter::open()
{
    if (!m_file.open(QIODevice::WriteOnly))
        return fail(m_file.errorString());
    const QByteArray provisional = header();
    if (m_file.write(provisional) != provisional.size())
        return fail(m_file.errorString());
    return true;
}

bool WaveFileWriter::write(const float* interleaved, std::int64_t frames)
{
    const std::int64_t samples = frames * m_channels;
    // Checked before anything of the block is written. In stereo a frame takes 8 bytes, so the
    // limit is 536870903 frames, a little over three hours at 48000 Hz.
    if ((m_frames + frames) * m_channels * kBytesPerSample > kMaxDataBytes)
        return fail(QStringLiteral("The rendered sound is too long for a WAV file (4 GiB at most)"));
    m_buffer.resize(size_t(samples) * kBytesPerSample);
    for (std::int64_t i = 0; i < samples; ++i)
        qToLittleEndian(interleaved[i], m_buffer.data() + i * kBytesPerSample);
    if (m_file.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
        return fail(m_file.errorString());
    m_frames += frames;
    return true;
}

bool WaveFileWriter::finish()
{
    // The header is 58 bytes whatever the sizes, so rewriting it at offset 0 leaves the samples
    // untouched.
    const QByteArray final = header();
    if (!m_file.seek(0) || m_file.write(final) != final.size())
        return fail(m_file.errorString());
    if (!m_file.commit())
        return fail(m_file.errorString());
    return true;
}

QByteArray WaveFileWriter::header() const
{
    const std::uint32_t dataBytes = std::uint32_t(m_frames * m_channels * kBytesPerSample);
    const std::uint16_t blockAlign = std::uint16_t(m_channels * kBytesPerSample);
    QByteArray bytes("RIFF");
    // Counts everything after this field: "WAVE", the fmt, fact and data chunks with their 8-byte
    // heads, and the samples. One second of stereo at 48000 Hz has 384000 data bytes, giving
    // 384050.
    append32(bytes, 4 + (8 + 18) + (8 + 4) + 8 + dataBytes);
    bytes.append("WAVEfmt ");
    append32(bytes, 18);
    append16(bytes, kIeeeFloatFormat);
    append16(bytes, std::uint16_t(m_channels));
    append32(bytes, std::uint32_t(m_sampleRate));
    append32(bytes, std::uint32_t(m_sampleRate) * blockAlign);
    append16(bytes, blockAlign);
    append16(bytes, 8 * kBytesPerSample);
    append16(bytes, 0);  // no extension
    bytes.append("fact");
    append32(bytes, 4);
    append32(bytes, std::uint32_t(m_frames));
    bytes.append("data");
    append32(bytes, dataBytes);
    return bytes;
}

bool WaveFileWriter::fail(const QString& message)
{
    // The first message is kept, as later failures usually follow from it.
    if (m_error.isEmpty())
        m_error = message;
    // After this `commit` cannot succeed, so a file already at the path stays as it was.
    if (m_file.isOpen())
        m_file.cancelWriting();
    return false;
}

} // namespace quorvel
