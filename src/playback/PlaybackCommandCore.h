#pragma once

#include "GoGuard.h"
#include "KeyboardControlFeedback.h"
#include "MonotonicClock.h"
#include "PlaybackCommand.h"
#include "PlaybackCommandOutcome.h"
#include "RemoteCommandLog.h"

#include <QObject>

namespace quorvel {

class PlaybackSession;

// The one entry point through which keys, menus, the transport buttons, the `play` pipe and the
// remote controls reach the playback session. It knows each command's source, so that the flash,
// the remote command log and the GO guard see every command alike: a command the guard holds
// back is not carried out; one the session cannot carry out is refused; remote ones are logged.
// Main thread only.
class PlaybackCommandCore : public QObject {
    Q_OBJECT

public:
    explicit PlaybackCommandCore(PlaybackSession& session, QObject* parent = nullptr);
    // `clock` times the GO guard; it must outlive the core.
    PlaybackCommandCore(PlaybackSession& session, const MonotonicClock& clock, QObject* parent = nullptr);

    PlaybackSession& session() const { return m_session; }
    GoGuard& goGuard() { return m_goGuard; }
    const RemoteCommandLog& remoteLog() const { return m_remoteLog; }

    PlaybackCommandOutcome submit(const PlaybackCommand& command);

signals:
    // After every command, carried out or not.
    void commandHandled(const quorvel::PlaybackCommand& command, quorvel::PlaybackCommandOutcome outcome);
    // Before commandHandled, for a command that a transport button stands for: that button, as
    // it was when the command came (the toggle names pause while something played), for the
    // window's flash.
    void commandFeedback(quorvel::KeyboardControlFeedback button, quorvel::PlaybackCommandOutcome outcome);

private:
    PlaybackSession& m_session;
    GoGuard m_goGuard;
    RemoteCommandLog m_remoteLog;
};

} // namespace quorvel
