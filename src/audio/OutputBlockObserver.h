#pragma once

#include <chrono>

namespace quorvel::audio {

// Sees every block a paced output (the null output) hands over, on the output's own thread, so
// that a measurement can watch the sound without a second copy of the pacing. It runs in the
// render path: it must not wait, lock or allocate.
class OutputBlockObserver {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~OutputBlockObserver() = default;
    // `samples` holds `frames` interleaved frames of `channels` channels; `due` is when the block
    // was scheduled, `handedOver` when it was rendered and handed over.
    virtual void blockRendered(const float* samples, int frames, int channels, Clock::time_point due,
                               Clock::time_point handedOver) noexcept = 0;
};

} // namespace quorvel::audio
