#include "Mp3InfoTag.h"

#include <QFile>

#include <array>

namespace quorvel {

namespace {

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return quint32(quint8(bytes[at + i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

// Skips consecutive ID3v2 tags; returns the offset of the first byte after them.
std::optional<qint64> skipId3v2Tags(QFile& file)
{
    qint64 offset = 0;
    for (;;) {
        if (!file.seek(offset))
            return std::nullopt;
        const QByteArray header = file.read(10);
        if (header.size() < 10 || !header.startsWith("ID3"))
            return offset;
        // The size is stored in four 7-bit bytes and excludes the header and the optional footer.
        qint64 size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (quint8(header[i]) & 0x7f);
        const bool hasFooter = (quint8(header[5]) & 0x10) != 0;
        offset += 10 + size + (hasFooter ? 10 : 0);
    }
}

} // namespace

std::optional<Mp3InfoTag> Mp3InfoTag::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<qint64> frameOffset = skipId3v2Tags(file);
    if (!frameOffset || !file.seek(*frameOffset))
        return std::nullopt;
    // The tag and its LAME extension lie within the first 200 bytes of the frame.
    const QByteArray frame = file.read(256);
    if (frame.size() < 4)
        return std::nullopt;

    const quint32 header = bigEndian32(frame, 0);
    const bool sync = (header & 0xffe00000u) == 0xffe00000u;
    const int version = (header >> 19) & 3;  // 0: MPEG-2.5, 2: MPEG-2, 3: MPEG-1
    const int layer = (header >> 17) & 3;  // 1: Layer III
    const int bitrateIndex = (header >> 12) & 15;
    const int rateIndex = (header >> 10) & 3;
    const bool mono = ((header >> 6) & 3) == 3;
    if (!sync || version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;

    const bool mpeg1 = version == 3;
    constexpr std::array<int, 3> mpeg1Rates{44100, 48000, 32000};
    Mp3InfoTag tag;
    tag.tagOffset = *frameOffset;
    tag.sampleRate = mpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    tag.samplesPerFrame = mpeg1 ? 1152 : 576;

    // The tag follows the frame header and the (empty) side information.
    const int sideInformationSize = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    qsizetype at = 4 + sideInformationSize;
    const auto has = [&](qsizetype count) { return at + count <= frame.size(); };
    if (!has(8))
        return std::nullopt;
    const QByteArray id = frame.mid(at, 4);
    if (id != "Xing" && id != "Info")
        return std::nullopt;
    const quint32 flags = bigEndian32(frame, at + 4);
    at += 8;
    if ((flags & 1) == 0 || !has(4))
        return std::nullopt;
    tag.frameCount = bigEndian32(frame, at);
    at += 4;
    if (flags & 2) {
        if (!has(4))
            return std::nullopt;
        tag.streamBytes = bigEndian32(frame, at);
        at += 4;
    }
    if (flags & 4)
        at += 100;  // seek table
    if (flags & 8)
        at += 4;  // quality

    // LAME extension: a 9-byte encoder name, then 12 bytes of settings and gains, then the delay and
    // padding as two 12-bit numbers. LAME and FFmpeg's encoder (libavcodec, libavformat) write it.
    if (has(24)) {
        const QByteArray encoder = frame.mid(at, 4);
        if (encoder == "LAME" || encoder == "Lavf" || encoder == "Lavc") {
            const quint32 padding = (quint32(quint8(frame[at + 21])) << 16) | (quint32(quint8(frame[at + 22])) << 8)
                | quint32(quint8(frame[at + 23]));
            tag.encoderDelay = int(padding >> 12);
            tag.encoderPadding = int(padding & 0xfff);
        }
    }
    return tag;
}

} // namespace quorvel
