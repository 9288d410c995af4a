/*
 * Takes each command past the GO guard and on to the session, then logs it, emits the signals and
 * returns the outcome.
 */
#include "PlaybackCommandCore.h"

#include "PlaybackSession.h"

namespace quorvel {

PlaybackCommandCore::PlaybackCommandCore(PlaybackSession& session, QObject* parent)
    : PlaybackCommandCore(session, MonotonicClock::system(), parent)
{
}

PlaybackCommandCore::PlaybackCommandCore(PlaybackSession& session, const MonotonicClock& clock, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_goGuard(clock)
{
}

PlaybackCommandOutcome PlaybackCommandCore::submit(const PlaybackCommand& command)
{
    // The button is the one of the state before the command changes it.
    const std::optional<KeyboardControlFeedback> button = m_session.feedback(command);
    PlaybackCommandOutcome outcome = PlaybackCommandOutcome::ignoredByGoGuard;
    if (!m_goGuard.holdsBack(command)) {
        const bool carriedOut = m_session.carryOut(command);
        outcome = carriedOut ? PlaybackCommandOutcome::performed : PlaybackCommandOutcome::refused;
        // The guard hears only of commands that were carried out; a refused one is not noted.
        if (carriedOut)
            m_goGuard.noteCarriedOut(command);
    }
    // Recorded before the signals, so a handler that reads remoteLog() finds this command already
    // dealt with.
    m_remoteLog.record(command, outcome);
    if (button)
        emit commandFeedback(*button, outcome);
    emit commandHandled(command, outcome);
    return outcome;
}

} // namespace quorvel
