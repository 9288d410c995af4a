/*
 * Renders blocks on a clock thread of its own and drops them. start() launches the thread, which
 * renders first and then sleeps until the next due time; stop() raises m_stopping, wakes the
 * sleeper and joins, so no render call is running once it returns. The stream can be started again
 * after that.
 */
#include "NullOutputStream.h"

#include <chrono>
#include <cstdint>

namespace quorvel::audio {

NullOutputStream::NullOutputStream(const AudioStreamFormat& format, AudioRenderer& renderer,
                                   OutputBlockObserver* observer)
    : m_format(format)
    , m_renderer(renderer)
    , m_observer(observer)
    , m_buffer(std::size_t(format.periodFrames) * std::size_t(format.channels))
{
}

NullOutputStream::~NullOutputStream()
{
    stop();
}

bool NullOutputStream::start()
{
    if (m_clock.joinable())
        return true;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    m_clock = std::thread([this] { run(); });
    return true;
}

void NullOutputStream::stop()
{
    if (!m_clock.joinable())
        return;
    {
        // Set under the mutex, so that the clock thread cannot miss the wake-up between testing
        // the flag and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_clock.join();
}

void NullOutputStream::run()
{
    using Clock = std::chrono::steady_clock;
    // The division is done in double: 480 frames at 48000 Hz give 0.01 s, a period of 10 ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(m_format.periodFrames) / m_format.sampleRate));
    // Due times are counted in whole periods from the start, so rounding never accumulates.
    Clock::time_point origin = Clock::now();
    std::int64_t periodsRendered = 0;
    for (;;) {
        m_renderer.render(m_buffer.data(), m_format.periodFrames, m_format.channels);
        if (m_observer)
            m_observer->blockRendered(m_buffer.data(), m_format.periodFrames, m_format.channels,
                                      origin + period * periodsRendered, Clock::now());
        ++periodsRendered;
        const Clock::time_point next = origin + period * periodsRendered;
        const Clock::time_point now = Clock::now();
        // With 10 ms periods and the next block due at 10 ms, reaching this at 15 ms just renders
        // it at once; 25 ms is past the 20 ms limit, so one underflow is counted and the schedule
        // restarts at 25 ms.
        if (now > next + period) {
            m_underflows.fetch_add(1, std::memory_order_relaxed);
            origin = now;
            periodsRendered = 0;
        }
        std::unique_lock lock(m_mutex);
        // The flag is tested even when the due time has passed, so a thread running late still
        // stops.
        if (m_wake.wait_until(lock, origin + period * periodsRendered, [this] { return m_stopping; }))
            return;
    }
}

} // namespace quorvel::audio
