#pragma once

#include <QList>

namespace quorvel {

// Adapts a peak list to the number of points a view draws.
class WaveformDisplaySampler {
public:
    // Fewer points: each is the largest value of its part of the list, so no peak is lost. More
    // points: linear interpolation between neighbours (one value is repeated). Empty when either
    // the list is empty or targetCount <= 0.
    static QList<float> resample(const QList<float>& values, int targetCount);
};

} // namespace quorvel
