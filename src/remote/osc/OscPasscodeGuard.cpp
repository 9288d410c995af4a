/*
 * Keeps one failure record per host and turns its count into a growing wait. A caller asks
 * remainingLockOut() before it reads a passcode, then reports the result with recordFailure() or
 * recordSuccess(); nothing here stops a host by itself.
 */
#include "OscPasscodeGuard.h"

#include <algorithm>

namespace quorvel {

OscPasscodeGuard::OscPasscodeGuard(const MonotonicClock& clock)
    : m_clock(clock)
{
}

QHostAddress OscPasscodeGuard::hostOf(const QHostAddress& address)
{
    // IPv4 addresses in their IPv6-mapped form would all fold into one network below, so callers
    // unwrap them first.
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address;
    Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes);
}

MonotonicClock::Duration OscPasscodeGuard::remainingLockOut(const QHostAddress& address) const
{
    const auto found = m_hosts.constFind(hostOf(address));
    if (found == m_hosts.cend())
        return {};
    return std::max(MonotonicClock::Duration{}, found->lockedUntil - m_clock.now());
}

MonotonicClock::Duration OscPasscodeGuard::recordFailure(const QHostAddress& address)
{
    const QHostAddress host = hostOf(address);
    const MonotonicClock::Duration now = m_clock.now();
    if (!m_hosts.contains(host) && m_hosts.size() >= maximumHosts) {
        forgetOld();
        // Still full of hosts that guess now: the one longest quiet makes room.
        if (m_hosts.size() >= maximumHosts) {
            const auto oldest = std::min_element(m_hosts.begin(), m_hosts.end(), [](const Record& a, const Record& b) {
                return a.lastFailure < b.lastFailure;
            });
            m_hosts.erase(oldest);
        }
    }
    Record& record = m_hosts[host];
    // A long-quiet host starts from zero even when forgetOld() has not run, as that happens only
    // when the table is full.
    if (record.failures > 0 && now - record.lastFailure > forgetAfter)
        record = Record{};
    ++record.failures;
    record.lastFailure = now;
    // Failures 1 to 3 are free. The fourth gives 1 here and a wait of 1 s, the fifth 2 s, the
    // ninth 32 s; the tenth would give 64 s and is cut to 60. The shift stops at 16, so a long
    // series can't overflow it.
    const int beyond = record.failures - freeAttempts;
    if (beyond <= 0)
        return {};
    const MonotonicClock::Duration wait = std::min<MonotonicClock::Duration>(
        std::chrono::duration_cast<MonotonicClock::Duration>(firstLockOut) * (1LL << std::min(beyond - 1, 16)),
        longestLockOut);
    record.lockedUntil = now + wait;
    return wait;
}

void OscPasscodeGuard::recordSuccess(const QHostAddress& address)
{
    m_hosts.remove(hostOf(address));
}

int OscPasscodeGuard::failures(const QHostAddress& address) const
{
    return m_hosts.value(hostOf(address)).failures;
}

void OscPasscodeGuard::forgetOld()
{
    const MonotonicClock::Duration now = m_clock.now();
    m_hosts.removeIf([&](const QHash<QHostAddress, Record>::iterator& it) {
        return now - it->lastFailure > forgetAfter && now >= it->lockedUntil;
    });
}

} // namespace quorvel
