#pragma once

#include "MonotonicClock.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

namespace quorvel {

// What the server keeps about one sender: a UDP sender host, or one TCP connection.
struct OscSession {
    QString key;
    QHostAddress peer;
    quint16 updatePort = 0; // UDP: the port /updates 1 came from, where updates go
    bool authenticated = false;
    bool wantsReplies = false;
    bool wantsUpdates = false;
    MonotonicClock::Duration lastHeard{};
};

// The senders the server has sessions with, one per sender, each dropped after a minute of
// silence (a sender keeps a subscription or a passcode session alive by sending anything, such
// as /updates 1, within the minute). Bounded in number, so that no sender can make it grow.
class OscSessionTable {
public:
    static constexpr std::chrono::seconds silenceLimit{60};
    static constexpr int maximumSessions = 64;

    explicit OscSessionTable(const MonotonicClock& clock);

    // The live session of `key`, or null.
    OscSession* find(const QString& key);
    // The session of `key`, opened when there is none, marked as heard from now; null when the
    // table is full.
    OscSession* heardFrom(const QString& key, const QHostAddress& peer);
    void remove(const QString& key);
    void clear() { m_sessions.clear(); }
    // Drops the sessions silent for longer than the limit.
    void expire();

    // Copies: sending to one may close its connection and end its session.
    QList<OscSession> subscribers() const;

private:
    const MonotonicClock& m_clock;
    QHash<QString, OscSession> m_sessions;
};

} // namespace quorvel
