#pragma once

#include <QString>

namespace quorvel {

// Why an audio file could not be opened or read: FFmpeg's or the system's reason, or the
// reader's own when the file contradicts itself (a declared length that the data does not reach).
struct AudioFileError {
    QString path;
    QString message;
    QString description() const;
    friend bool operator==(const AudioFileError&, const AudioFileError&) = default;
};

} // namespace quorvel
