/*
 * Supplies the shared clock by wrapping std::chrono::steady_clock, whose readings never go back
 * and are meaningful only as differences.
 */
#include "MonotonicClock.h"

namespace quorvel {

namespace {
class SteadyClock final : public MonotonicClock {
public:
    Duration now() const override
    {
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
    }
};
} // namespace

const MonotonicClock& MonotonicClock::system()
{
    static const SteadyClock clock;
    return clock;
}

} // namespace quorvel
