#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quorvel {

// The sample data chunk of a RIFF WAVE file as its header declares it. FFmpeg does not report the
// declared size, yet only it tells a file cut short from one written as a stream, whose header
// leaves the size unset (0 or 0xFFFFFFFF).
struct WaveDataChunk {
    qint64 dataOffset = 0;  // of the first sample byte
    quint32 declaredSize = 0;

    bool sizeIsDeclared() const { return declaredSize != 0 && declaredSize != 0xffffffffu; }

    // None when the file is not a RIFF WAVE file or has no data chunk.
    static std::optional<WaveDataChunk> read(const QString& path);
};

} // namespace quorvel
