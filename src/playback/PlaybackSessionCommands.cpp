// The commands beyond the nine playback actions, as show controllers and the transport buttons
// give them: GO, pause, resume, panic, moving the selection, playing a cue by its number, fades
// of a given length and the master level.
#include "PlaybackSession.h"

#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "DecibelScale.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

using Kind = PlaybackCommand::Kind;

// A fade length asked for (the project's when none is given), capped as the project's are; none
// for a length that is not a number or below 0.
std::optional<double> fadeLength(const std::optional<double>& asked, const AdjustableValue& fadeTime)
{
    return fadeTime.accepted(asked.value_or(fadeTime.storedValue()));
}

} // namespace

bool PlaybackSession::carryOut(const PlaybackCommand& command)
{
    if (command.kind == Kind::panic) {
        panic();
        return true;
    }
    if (!m_store.isProjectOpen())
        return false;
    switch (command.kind) {
    case Kind::action:
        perform(command.action);
        return true;
    case Kind::go:
        return go();
    case Kind::pause:
        if (!m_player.isPlaying())
            return false;
        m_player.pause();
        return true;
    case Kind::resume:
        if (m_player.isPlaying() || !m_player.currentCueID() || m_player.playbackStatus() != PlaybackStatus::paused)
            return false;
        m_player.resume();
        return true;
    case Kind::panic:
        return true;
    case Kind::selectNext:
        return stepSelection(1);
    case Kind::selectPrevious:
        return stepSelection(-1);
    case Kind::selectCue:
    case Kind::playCue: {
        const std::optional<Cue> cue = cueNumbered(command.cueNumber);
        if (!cue)
            return false;
        if (command.kind == Kind::playCue)
            playCue(*cue);
        else
            m_store.setSelectedCueID(cue->id);
        return true;
    }
    case Kind::playSelected:
        if (!m_store.selectedCue())
            return false;
        playOrResumeSelected();
        return true;
    case Kind::fadeIn: {
        const std::optional<double> length = fadeLength(command.value, m_fadeInDuration);
        const std::optional<Cue> selected = m_store.selectedCue();
        if (!length || !selected)
            return false;
        m_player.fadePlay(selected, *length);
        return true;
    }
    case Kind::fadeOut: {
        const std::optional<double> length = fadeLength(command.value, m_fadeOutDuration);
        if (!length || !m_player.isPlaying())
            return false;
        m_player.fadeStop(*length);
        return true;
    }
    case Kind::crossfade: {
        const std::optional<double> length = fadeLength(command.value, m_crossfadeDuration);
        if (!length || !m_player.canCrossfade())
            return false;
        m_player.crossfadeToNext(*length);
        return true;
    }
    case Kind::setMasterLevel:
        return setMasterLevel(command.value, false);
    case Kind::changeMasterLevel:
        return setMasterLevel(command.value, true);
    }
    return false;
}

PlaybackSession::GoStep PlaybackSession::goStep() const
{
    const std::optional<Cue> selected = m_store.selectedCue();
    if (m_player.isPlaying())
        return selected && selected->id != m_player.currentCueID() ? GoStep::startSelected : GoStep::startNext;
    return selected ? GoStep::startSelected : GoStep::startNext;
}

bool PlaybackSession::go()
{
    if (m_store.project().cues.isEmpty())
        return false;
    // Never a pause, and a cue that sounds only stops because the next one starts.
    switch (goStep()) {
    case GoStep::startSelected:
        playOrResumeSelected();
        return true;
    case GoStep::startNext:
        advanceToNext(true);
        return true;
    }
    return false;
}

void PlaybackSession::panic()
{
    // At once, whatever fades: the loaded cue stands at its start, the selection stays; the trim
    // editor's preview falls silent too.
    m_player.rewind(PlaybackStatus::stopped);
    m_player.stopTrimPreviews();
}

bool PlaybackSession::stepSelection(int step)
{
    const QList<Cue>& cues = m_store.project().cues;
    if (cues.isEmpty())
        return false;
    const std::optional<QUuid> reference = m_store.selectedCueID() ? m_store.selectedCueID() : m_player.currentCueID();
    const auto found = reference ? std::find_if(cues.cbegin(), cues.cend(), [&](const Cue& cue) { return cue.id == *reference; })
                                 : cues.cend();
    qsizetype index = 0;
    if (found == cues.cend())
        index = step > 0 ? 0 : cues.size() - 1;
    else
        // The selection stops at either end of the list rather than wrapping round.
        index = std::clamp<qsizetype>((found - cues.cbegin()) + step, 0, cues.size() - 1);
    m_store.setSelectedCueID(cues.at(index).id);
    return true;
}

std::optional<Cue> PlaybackSession::cueNumbered(int number) const
{
    const QList<Cue>& cues = m_store.project().cues;
    if (number < 1 || number > cues.size())
        return std::nullopt;
    return cues.at(number - 1);
}

bool PlaybackSession::setMasterLevel(std::optional<double> decibels, bool relative)
{
    if (!decibels || !std::isfinite(*decibels))
        return false;
    // A locked master refuses (the lock keeps it where the operator left it, against remote
    // controls too).
    const double target =
        relative ? DecibelScale::masterGainDecibels(m_masterLevel.storedValue()) + *decibels : *decibels;
    return m_masterLevel.set(DecibelScale::masterVolume(target));
}

std::optional<KeyboardControlFeedback> PlaybackSession::feedback(const PlaybackCommand& command) const
{
    switch (command.kind) {
    case Kind::action:
        return keyboardControlFeedback(command.action, m_player.isPlaying());
    case Kind::go:
        return goStep() == GoStep::startNext ? KeyboardControlFeedback::nextCueAndPlay : KeyboardControlFeedback::play;
    case Kind::pause:
        return KeyboardControlFeedback::pause;
    case Kind::resume:
    case Kind::playCue:
    case Kind::playSelected:
        return KeyboardControlFeedback::play;
    case Kind::panic:
        return KeyboardControlFeedback::stop;
    case Kind::fadeIn:
        return KeyboardControlFeedback::fadePlay;
    case Kind::fadeOut:
        return KeyboardControlFeedback::fadeStop;
    case Kind::crossfade:
        return KeyboardControlFeedback::crossfade;
    case Kind::selectNext:
    case Kind::selectPrevious:
    case Kind::selectCue:
    case Kind::setMasterLevel:
    case Kind::changeMasterLevel:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace quorvel
