#pragma once

#include "Expected.h"
#include "WaveformAnalysisError.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// Turns an audio file, or a time window of it, into peak values for display. Stateless; each call
// opens its own reader, so calls may run on any thread.
class WaveformAnalyzer {
public:
    static constexpr int readBlockFrames = 4096;
    // Frames examined per output value, at most about this many (every t-th frame is looked at).
    static constexpr qint64 framesPerOutputSample = 512;

    // The peak absolute amplitude over all channels of each of min(targetSampleCount, frames in
    // the window) equal parts of [startTime, endTime) (the whole rest of the file without an end),
    // normalised for display. A window with fewer than two frames gives one value. `isCancelled` is
    // asked before each block read; when it answers true the analysis fails as cancelled.
    static Expected<QList<float>, WaveformAnalysisError> analyze(const QString& path, int targetSampleCount,
        double startTime, std::optional<double> endTime, const std::function<bool()>& isCancelled);

    // Scales the values so that the loudest 4 % of them reach 1: each value is divided by the
    // 96th percentile of the positive values (but at least a quarter of the largest, so that one
    // isolated peak cannot flatten the rest) and limited to [0, 1]. All-zero input is returned as is.
    static QList<float> normalizeForDisplay(const QList<float>& values);
};

} // namespace quorvel
