#pragma once

#include "MonotonicClock.h"

// A clock that moves only when the test says so.
class ManualClock final : public quorvel::MonotonicClock {
public:
    Duration now() const override { return m_now; }
    void advance(std::chrono::milliseconds by) { m_now += by; }

private:
    Duration m_now{std::chrono::hours(1)};
};
