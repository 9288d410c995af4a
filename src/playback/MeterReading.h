#pragma once

#include "MeterLevels.h"

namespace quorvel {

// Turns the peaks a player object measured into the levels the meters show: the file with the
// cue gain before the master gain, and after it, in dB. A move under half a dB is not published,
// so that a steady signal does not redraw the meters.
class MeterReading {
public:
    // `leftPeak` and `rightPeak` in dB (a mono file reads the same on both sides); the gains as
    // linear factors.
    static MeterLevels next(const MeterLevels& shown, float leftPeak, float rightPeak, float cueGain, float masterGain);
};

} // namespace quorvel
