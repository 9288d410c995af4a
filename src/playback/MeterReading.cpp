/*
 * Adds the cue gain to both peaks, then the master gain to those results, and takes a new level
 * only where it differs enough from the one shown. Nothing is kept between calls: the levels to
 * compare with come in as `shown`.
 */
#include "MeterReading.h"

#include "DecibelScale.h"

#include <cmath>

namespace quorvel {

namespace {

constexpr float silence = MeterLevels::silence;
constexpr float publishingStep = 0.5f;

float withGain(float level, float gain)
{
    return DecibelScale::levelWithGain(level, gain, silence);
}

float published(float current, float measured)
{
    // Measured against the level shown, not the last measurement, so slow drift still gets
    // through: from −20, −19.7 leaves −20 and −19.4 is taken.
    return std::abs(measured - current) >= publishingStep ? measured : current;
}

} // namespace

MeterLevels MeterReading::next(const MeterLevels& shown, float leftPeak, float rightPeak, float cueGain,
                               float masterGain)
{
    MeterLevels measured;
    measured.leftPre = withGain(leftPeak, cueGain);
    measured.rightPre = withGain(rightPeak, cueGain);
    measured.leftPost = withGain(measured.leftPre, masterGain);
    measured.rightPost = withGain(measured.rightPre, masterGain);
    MeterLevels next = shown;
    next.leftPre = published(next.leftPre, measured.leftPre);
    next.rightPre = published(next.rightPre, measured.rightPre);
    next.leftPost = published(next.leftPost, measured.leftPost);
    next.rightPost = published(next.rightPost, measured.rightPost);
    return next;
}

} // namespace quorvel
