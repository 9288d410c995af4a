#pragma once

// A signal whose every frame says which cue and which of its frames it is, so that a recording of
// a sink's monitor shows exactly where one pass ends and the next begins. Frame k of cue c holds,
// in units of 2^-15 (exact in 16-bit and float sinks alike):
//   left  = (k mod 8192) + 1          (1 .. 8192: never silent)
//   right = 64 * c + (k div 8192)     (c from 1, k below 64 * 8192)
// Silence decodes as silence; two passes summed, a ramp or a gain decode as neither (the right
// channel's cue number or the left's range is off, or the values are not whole units).

#include <cmath>
#include <cstdint>
#include <optional>

class PassSignal {
public:
    static constexpr int kLowFrames = 8192;
    static constexpr int kMaxFrames = 64 * kLowFrames;
    static constexpr int kMaxCues = 3;

    struct Frame {
        int cue = 0;  // from 1
        int index = 0;
    };

    static float left(int index) { return float(index % kLowFrames + 1) / 32768.0f; }
    static float right(int cue, int index) { return float(64 * cue + index / kLowFrames) / 32768.0f; }

    static bool isSilent(float leftSample, float rightSample)
    {
        return std::fabs(leftSample) < 0.5f / 32768.0f && std::fabs(rightSample) < 0.5f / 32768.0f;
    }

    // The frame a recorded pair of samples is, or none when it is not one clean frame of a cue.
    static std::optional<Frame> decode(float leftSample, float rightSample)
    {
        const std::optional<int> low = units(leftSample);
        const std::optional<int> high = units(rightSample);
        if (!low || !high || *low < 1 || *low > kLowFrames || *high < 64 || *high >= 64 * (kMaxCues + 1))
            return std::nullopt;
        return Frame{*high / 64, (*high % 64) * kLowFrames + *low - 1};
    }

private:
    // Whole units of 2^-15, within a quarter unit.
    static std::optional<int> units(float sample)
    {
        const float scaled = sample * 32768.0f;
        const float whole = std::round(scaled);
        if (std::fabs(scaled - whole) > 0.25f)
            return std::nullopt;
        return int(whole);
    }
};
