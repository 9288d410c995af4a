#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quorvel {

// The Xing/Info tag that encoders put in place of the first audio frame of an MP3 file, with the
// encoder delay and padding of its LAME extension. It is the only place that states the exact
// length of the stream; the frame headers alone give neither the frame count nor the padding.
struct Mp3InfoTag {
    qint64 tagOffset = 0;  // byte offset of the frame holding the tag
    int sampleRate = 0;
    int samplesPerFrame = 0;  // 1152 for MPEG-1 Layer III, 576 for MPEG-2 and 2.5
    qint64 frameCount = 0;  // audio frames after the tag frame
    std::optional<qint64> streamBytes;  // bytes from the tag frame to the end of the audio
    std::optional<int> encoderDelay;  // samples the encoder added before the signal
    std::optional<int> encoderPadding;  // samples it added after the signal

    // Reads the tag from the first frame after any ID3v2 tags; none when the file has no
    // Layer III frame there or the frame carries no tag with a frame count.
    static std::optional<Mp3InfoTag> read(const QString& path);
};

} // namespace quorvel
