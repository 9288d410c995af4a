#pragma once

#include "AudioFileError.h"

#include <QString>

namespace quorvel {

// Why a waveform analysis produced no peaks: the file could not be opened or read, or the
// analysis was cancelled because its result was no longer wanted.
struct WaveformAnalysisError {
    enum class Kind { unreadable, cancelled };
    Kind kind = Kind::unreadable;
    AudioFileError fileError;  // set for `unreadable`
};

} // namespace quorvel
