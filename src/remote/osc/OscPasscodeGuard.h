#pragma once

#include "MonotonicClock.h"

#include <QHash>
#include <QHostAddress>

#include <chrono>

namespace quorvel {

// Slows down a host that guesses the passcode: after `freeAttempts` wrong passcodes in a row it is
// locked out for a second, and each further wrong passcode doubles the wait, up to
// `longestLockOut`. While locked out, its /connect is refused unread, the right passcode too. A
// right passcode clears its record; a record with no failure for `forgetAfter` is dropped. An
// IPv6 host counts by its /64 network, which one machine can fill with addresses of its own.
// Bounded in size, so that a sweep of addresses cannot make it grow. Main thread only.
class OscPasscodeGuard {
public:
    static constexpr int freeAttempts = 3;
    static constexpr std::chrono::seconds firstLockOut{1};
    static constexpr std::chrono::seconds longestLockOut{60};
    static constexpr std::chrono::minutes forgetAfter{15};
    static constexpr int maximumHosts = 1024;

    explicit OscPasscodeGuard(const MonotonicClock& clock);

    // How long `host` must still wait before its next passcode is read; zero when it may try now.
    MonotonicClock::Duration remainingLockOut(const QHostAddress& host) const;
    // Records a wrong passcode; the lock-out it starts (zero while attempts are still free).
    MonotonicClock::Duration recordFailure(const QHostAddress& host);
    void recordSuccess(const QHostAddress& host);
    // Wrong passcodes from `host` since its last success.
    int failures(const QHostAddress& host) const;

    void clear() { m_hosts.clear(); }

private:
    struct Record {
        int failures = 0;
        MonotonicClock::Duration lastFailure{};
        MonotonicClock::Duration lockedUntil{};
    };

    void forgetOld();
    static QHostAddress hostOf(const QHostAddress& address);

    const MonotonicClock& m_clock;
    QHash<QHostAddress, Record> m_hosts;
};

} // namespace quorvel
