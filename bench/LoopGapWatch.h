#pragma once

// Watches the main thread's event loop with a 1 ms timer while it lives: the longest gap between
// two ticks (the one still open when it is read included), and the gaps that outlasted a frame of
// the window (16 ms), which an operator would see as stalls, with when each ended. Of each gap it
// also tells the part the thread spent waiting on a run queue for a CPU (the kernel's schedstat):
// on a machine whose cores are busy with other work that part is the machine's, the rest is the
// thread's own (working or blocked).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

class LoopGapWatch {
public:
    static constexpr double kFrameMs = 16.0;

    struct Stall {
        double endedAtMs = 0;  // since the watch began
        double lengthMs = 0;
        double waitingForCpuMs = 0;
    };

    LoopGapWatch()
        : m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
        m_since.start();
        m_waitedAtTick = waitedForCpuNs();
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const double gap = sinceTickMs();
            const std::int64_t waited = waitedForCpuNs();
            const double waiting = double(waited - m_waitedAtTick) / 1e6;
            m_waitedAtTick = waited;
            m_longest = std::max(m_longest, gap);
            m_longestOwn = std::max(m_longestOwn, gap - waiting);
            if (gap > kFrameMs)
                m_stalls.push_back({double(m_since.nsecsElapsed()) / 1e6, gap, waiting});
            m_sinceTick.restart();
        });
        m_ticker.start(1);
        m_sinceTick.start();
    }
    ~LoopGapWatch()
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
    LoopGapWatch(const LoopGapWatch&) = delete;
    LoopGapWatch& operator=(const LoopGapWatch&) = delete;

    double longestMs() const { return std::max(m_longest, sinceTickMs()); }
    // The longest gap less the time the thread waited for a CPU in it.
    double longestOwnMs() const
    {
        return std::max(m_longestOwn, sinceTickMs() - double(waitedForCpuNs() - m_waitedAtTick) / 1e6);
    }
    int gapsOverFrame() const { return int(m_stalls.size()) + (sinceTickMs() > kFrameMs ? 1 : 0); }
    // The gaps over a frame that have ended.
    const std::vector<Stall>& stalls() const { return m_stalls; }

private:
    double sinceTickMs() const { return double(m_sinceTick.nsecsElapsed()) / 1e6; }

    // The nanoseconds the watching thread has waited on a run queue so far (schedstat's second
    // field); 0 where the kernel does not say.
    std::int64_t waitedForCpuNs() const
    {
        char text[128];
        const ssize_t length = m_schedstat < 0 ? -1 : ::pread(m_schedstat, text, sizeof text - 1, 0);
        if (length <= 0)
            return 0;
        text[length] = '\0';
        char* afterRunning = nullptr;
        (void)std::strtoll(text, &afterRunning, 10);
        return std::strtoll(afterRunning, nullptr, 10);
    }

    const int m_schedstat;
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    QElapsedTimer m_since;
    std::int64_t m_waitedAtTick = 0;
    double m_longest = 0;
    double m_longestOwn = 0;
    std::vector<Stall> m_stalls;
};
