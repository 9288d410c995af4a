/*
 * Walks the chunks of a RIFF WAVE file from byte 12 on, reading just their 8-byte headers, until
 * one is named data.
 */
#include "WaveDataChunk.h"

#include <QFile>

namespace quorvel {

namespace {

quint32 littleEndian32(const QByteArray& bytes, qsizetype at)
{
    // Without the quint8 step a signed char of 0xFF would widen to 0xFFFFFFFF and spoil the higher
    // bytes.
    const auto byte = [&](qsizetype i) { return quint32(quint8(bytes[at + i])); };
    return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

} // namespace

std::optional<WaveDataChunk> WaveDataChunk::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return std::nullopt;
    qint64 offset = 12;
    const qint64 fileSize = file.size();
    while (offset + 8 <= fileSize) {
        if (!file.seek(offset))
            return std::nullopt;
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return std::nullopt;
        // Returned as declared, even when it runs past the end of the file; an odd size of 5 moves
        // the offset by 14.
        const quint32 size = littleEndian32(chunk, 4);
        if (chunk.startsWith("data"))
            return WaveDataChunk{offset + 8, size};
        // Chunks are padded to an even size.
        offset += 8 + qint64(size) + (size & 1);
    }
    return std::nullopt;
}

} // namespace quorvel
