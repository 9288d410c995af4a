#pragma once

// Reads the seams between passes from a recording of cues that carry PassSignal: the recording is
// cut into runs of clean consecutive frames of one cue; between two runs lie silent frames,
// altered ones (two passes summed, a ramp: no clean frame) and frames the recording lost (NaN).
// Where the next run is the next pass in the repeat's order, that is a seam:
//   gap      the silent frames between the passes,
//   overlap  the frames of the ending pass not heard whole: its cut tail, or the frames summed
//            with the next pass, whichever is more,
//   head lost the next pass's first frames not heard at all (neither alone nor in a sum).
// A run followed by a later part of the same pass is a dropout inside a pass, not a seam; a seam
// with frames the recording lost is left unmeasured.

#include "PassSignal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

class SeamReader {
public:
    struct Seam {
        int fromCue = 0;
        int gap = 0;
        int overlap = 0;
        int headLost = 0;
    };

    struct Reading {
        std::vector<Seam> seams;
        int dropoutsInsidePasses = 0;  // a pass broken off and going on later (an underflow)
        int unmeasuredSeams = 0;       // the recording lost frames at the seam
        int unexpected = 0;            // a run that is neither the same pass going on nor the next pass
    };

    // `lengths[c - 1]` is cue c's length in frames; repeat one when `repeatOne`, else the cues in
    // turn (1, 2, ..., 1).
    static Reading read(const std::vector<float>& stereo, const std::vector<int>& lengths, bool repeatOne)
    {
        const std::vector<Run> runs = cleanRuns(stereo);
        Reading reading;
        for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
            const Run& ending = runs[i];
            const Run& next = runs[i + 1];
            const Between between = countBetween(stereo, ending.endFrame, next.startFrame);
            const int expected = repeatOne ? ending.cue : ending.cue % int(lengths.size()) + 1;
            if (next.cue == ending.cue && next.firstIndex > ending.lastIndex) {
                ++reading.dropoutsInsidePasses;
                continue;
            }
            if (next.cue != expected || ending.cue < 1 || ending.cue > int(lengths.size())) {
                ++reading.unexpected;
                continue;
            }
            if (between.lost > 0) {
                ++reading.unmeasuredSeams;
                continue;
            }
            const int tailCut = lengths[std::size_t(ending.cue - 1)] - 1 - ending.lastIndex;
            Seam seam;
            seam.fromCue = ending.cue;
            seam.gap = between.silent;
            seam.overlap = std::max(between.altered, tailCut);
            seam.headLost = std::max(0, next.firstIndex - between.altered);
            reading.seams.push_back(seam);
        }
        return reading;
    }

private:
    // Runs shorter than this are taken for sums or ramps that happened to decode as a clean frame.
    static constexpr int kShortestRun = 16;

    struct Run {
        int cue = 0;
        int firstIndex = 0;
        int lastIndex = 0;
        std::size_t startFrame = 0;
        std::size_t endFrame = 0;  // one past its last
    };

    struct Between {
        int silent = 0;
        int altered = 0;
        int lost = 0;
    };

    static std::vector<Run> cleanRuns(const std::vector<float>& stereo)
    {
        std::vector<Run> runs;
        const std::size_t frames = stereo.size() / 2;
        Run current;
        bool inRun = false;
        const auto close = [&](std::size_t end) {
            if (inRun && end - current.startFrame >= std::size_t(kShortestRun)) {
                current.endFrame = end;
                runs.push_back(current);
            }
            inRun = false;
        };
        for (std::size_t f = 0; f < frames; ++f) {
            const std::optional<PassSignal::Frame> frame = PassSignal::decode(stereo[2 * f], stereo[2 * f + 1]);
            if (!frame) {
                close(f);
                continue;
            }
            if (inRun && frame->cue == current.cue && frame->index == current.lastIndex + 1) {
                current.lastIndex = frame->index;
                continue;
            }
            close(f);
            current = Run{frame->cue, frame->index, frame->index, f, f + 1};
            inRun = true;
        }
        close(frames);
        return runs;
    }

    static Between countBetween(const std::vector<float>& stereo, std::size_t from, std::size_t to)
    {
        Between between;
        for (std::size_t f = from; f < to; ++f) {
            const float left = stereo[2 * f];
            const float right = stereo[2 * f + 1];
            if (std::isnan(left) || std::isnan(right))
                ++between.lost;
            else if (PassSignal::isSilent(left, right))
                ++between.silent;
            else
                ++between.altered;
        }
        return between;
    }
};
