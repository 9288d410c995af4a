#pragma once

#include "MonotonicClock.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvel {

// Keeps a flood from one sender out of the log: each sender (by host) may write `linesPerWindow`
// lines about what was refused or dropped per `window`; what comes beyond is counted, and the
// count goes with the sender's next line. Bounded in size. Main thread only.
class OscLogThrottle {
public:
    static constexpr int linesPerWindow = 5;
    static constexpr std::chrono::seconds window{10};
    static constexpr int maximumSenders = 1024;

    explicit OscLogThrottle(const MonotonicClock& clock);

    // Whether `sender` may log a line now: the number of its lines left out since its last one,
    // or none when this one is to be left out too.
    std::optional<int> admit(const QString& sender);

    // " (N more like it were not logged)" for a count above zero, or nothing.
    static QString suppressedNote(int suppressed);

    void clear() { m_senders.clear(); }

private:
    struct Record {
        MonotonicClock::Duration windowStart{};
        int lines = 0;
        int suppressed = 0;
    };

    const MonotonicClock& m_clock;
    QHash<QString, Record> m_senders;
};

} // namespace quorvel
