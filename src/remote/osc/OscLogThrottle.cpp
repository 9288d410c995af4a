/*
 * Counts log lines per sender in a window that opens with the sender's first admitted line, and
 * hands the number of held-back lines to the next one admitted.
 */
#include "OscLogThrottle.h"

namespace quorvel {

OscLogThrottle::OscLogThrottle(const MonotonicClock& clock)
    : m_clock(clock)
{
}

std::optional<int> OscLogThrottle::admit(const QString& sender)
{
    const MonotonicClock::Duration now = m_clock.now();
    if (!m_senders.contains(sender) && m_senders.size() >= maximumSenders) {
        m_senders.removeIf([&](const QHash<QString, Record>::iterator& it) { return now - it->windowStart > window; });
        // Still full: every sender has written within the window, so new ones wait for room.
        if (m_senders.size() >= maximumSenders)
            return std::nullopt;
    }
    Record& record = m_senders[sender];
    if (record.lines == 0 || now - record.windowStart > window) {
        record.windowStart = now;
        // The suppressed count stays, so that the line that opens the new window can report it.
        record.lines = 0;
    }
    if (record.lines >= linesPerWindow) {
        ++record.suppressed;
        return std::nullopt;
    }
    ++record.lines;
    // Reads and resets the count, so no line is reported twice.
    return std::exchange(record.suppressed, 0);
}

QString OscLogThrottle::suppressedNote(int suppressed)
{
    return suppressed > 0 ? QStringLiteral(" (%1 more like it were not logged)").arg(suppressed) : QString();
}

} // namespace quorvel
