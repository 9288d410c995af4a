#include "PlaybackCommandCore.h"

#include "PlaybackSession.h"

namespace quorvel {

PlaybackCommandCore::PlaybackCommandCore(PlaybackSession& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
}

PlaybackCommandOutcome PlaybackCommandCore::submit(const PlaybackCommand& command)
{
    // Only the nine actions are carried out so far; the remote kinds follow.
    PlaybackCommandOutcome outcome = PlaybackCommandOutcome::refused;
    if (command.kind == PlaybackCommand::Kind::action) {
        m_session.perform(command.action);
        outcome = PlaybackCommandOutcome::performed;
    }
    emit commandHandled(command, outcome);
    return outcome;
}

} // namespace quorvel
