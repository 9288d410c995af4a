/*
 * Keeps sender sessions in a hash and expires them on lookup, so find() never returns one past the
 * limit. The pointers handed out lead into the hash: don't keep one across a call that may add or
 * remove sessions.
 */
#include "OscSessionTable.h"

namespace quorvel {

OscSessionTable::OscSessionTable(const MonotonicClock& clock)
    : m_clock(clock)
{
}

OscSession* OscSessionTable::find(const QString& key)
{
    expire();
    const auto found = m_sessions.find(key);
    return found == m_sessions.end() ? nullptr : &found.value();
}

OscSession* OscSessionTable::heardFrom(const QString& key, const QHostAddress& peer)
{
    OscSession* session = find(key);
    if (!session) {
        // Only a new key can be turned away; expired sessions have already given up their slots in
        // find().
        if (m_sessions.size() >= maximumSessions)
            return nullptr;
        session = &m_sessions[key];
        session->key = key;
        session->peer = peer;
    }
    session->lastHeard = m_clock.now();
    return session;
}

void OscSessionTable::remove(const QString& key)
{
    m_sessions.remove(key);
}

void OscSessionTable::expire()
{
    const MonotonicClock::Duration now = m_clock.now();
    m_sessions.removeIf([&](const QHash<QString, OscSession>::iterator& it) {
        // Exactly 60 seconds of silence still counts as live.
        return now - it->lastHeard > silenceLimit;
    });
}

QList<OscSession> OscSessionTable::subscribers() const
{
    QList<OscSession> list;
    for (const OscSession& session : m_sessions)
        if (session.wantsUpdates)
            list.append(session);
    return list;
}

} // namespace quorvel
