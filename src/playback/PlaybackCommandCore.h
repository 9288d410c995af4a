#pragma once

#include "PlaybackCommand.h"

#include <QObject>

namespace quorvel {

class PlaybackSession;

// What became of a command.
enum class PlaybackCommandOutcome {
    performed,
    ignoredByGoGuard, // a second GO too soon after the last one
    refused,          // the command cannot be carried out now (no project, no such cue, ...)
};

// The one entry point through which keys, menus, the transport buttons, the `play` pipe and the
// remote controls reach the playback session. It knows each command's source, so that the flash,
// the remote command log and the GO guard see every command alike. Main thread only.
class PlaybackCommandCore : public QObject {
    Q_OBJECT

public:
    explicit PlaybackCommandCore(PlaybackSession& session, QObject* parent = nullptr);

    PlaybackSession& session() const { return m_session; }

    PlaybackCommandOutcome submit(const PlaybackCommand& command);

signals:
    // After every command, carried out or not.
    void commandHandled(const quorvel::PlaybackCommand& command, quorvel::PlaybackCommandOutcome outcome);

private:
    PlaybackSession& m_session;
};

} // namespace quorvel
