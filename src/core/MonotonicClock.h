#pragma once

#include <chrono>

namespace quorvel {

// The source of "now" for everything that measures intervals (undo combining, fades), so that
// tests can move time by hand instead of sleeping.
class MonotonicClock {
public:
    using Duration = std::chrono::nanoseconds;
    virtual ~MonotonicClock() = default;
    virtual Duration now() const = 0;

    // The process-wide steady clock.
    static const MonotonicClock& system();
};

} // namespace quorvel
