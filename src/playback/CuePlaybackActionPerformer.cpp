/*
 * Turns a shortcut action into calls on the store and the player. The store supplies the
 * selection, the cue list, the master volume and the fade lengths, while the player is told what
 * to load, start, rewind or fade. Commands that move to another cue first set the selection in the
 * store, then drop that cue's pending seek, and only then prepare or play it.
 */
#include "CuePlaybackActionPerformer.h"

#include "AudioPlaybackController.h"
#include "CueProjectStore.h"

#include <algorithm>

namespace quorvel::CuePlaybackActionPerformer {

namespace {

// Limits from above only: 25 becomes 20, while anything lower reaches the player unchanged.
double capped(double duration)
{
    return std::min(duration, longestFadeDuration);
}

QString audioFile(const CueProjectStore& store, const Cue& cue)
{
    return store.audioDirectory() + QLatin1Char('/') + cue.fileName;
}

void prepareCue(const Cue& cue, CueProjectStore& store, AudioPlaybackController& player, PlaybackStatus status)
{
    player.prepare(cue, audioFile(store, cue), store.project().masterVolume, store, status);
}

} // namespace

void perform(KeyboardShortcutActionID action, CueProjectStore& store, AudioPlaybackController& player)
{
    // There is no default branch, so a compiler with switch warnings enabled can report an action
    // that is added to the enum but not handled here.
    switch (action) {
    case KeyboardShortcutActionID::togglePlayback:
        player.togglePlayback(store.selectedCue(), store);
        return;
    case KeyboardShortcutActionID::stop:
        stopAndCueFirst(store, player);
        return;
    case KeyboardShortcutActionID::cueAndStop:
        cueAndStop(store, player);
        return;
    case KeyboardShortcutActionID::cueAndPlay:
        if (const std::optional<Cue> selected = store.selectedCue())
            player.removePendingSeek(selected->id);
        player.rewind(PlaybackStatus::stopped);
        player.playOrResume(store.selectedCue(), store);
        return;
    case KeyboardShortcutActionID::nextCueAndPlay:
        advanceToNext(true, store, player);
        return;
    case KeyboardShortcutActionID::nextCueAndStop:
        advanceToNext(false, store, player);
        return;
    case KeyboardShortcutActionID::fadePlay:
        player.fadePlay(store.selectedCue(), store, capped(store.project().fadeInDuration));
        return;
    case KeyboardShortcutActionID::crossfade:
        player.crossfadeToNext(store, capped(store.project().crossfadeDuration));
        return;
    case KeyboardShortcutActionID::fadeStop:
        player.fadeStop(capped(store.project().fadeOutDuration));
        return;
    }
}

void stopAndCueFirst(CueProjectStore& store, AudioPlaybackController& player)
{
    // An empty list has no first cue to read, so this check must come before first().
    if (store.project().cues.isEmpty()) {
        player.reset();
        return;
    }
    // Held as a copy, so the calls below do not depend on the store's list after the selection
    // changes.
    const Cue first = store.project().cues.first();
    store.setSelectedCueID(first.id);
    player.removePendingSeek(first.id);
    prepareCue(first, store, player, PlaybackStatus::stopped);
}

void cueAndStop(CueProjectStore& store, AudioPlaybackController& player)
{
    const std::optional<Cue> selected = store.selectedCue();
    if (!selected)
        return;
    player.removePendingSeek(selected->id);
    // A cue that is already loaded only needs rewinding; any other has to be prepared from its
    // file. Both paths ask for the paused status, unlike stopAndCueFirst, which asks for stopped.
    if (player.currentCueID() == selected->id)
        player.rewind(PlaybackStatus::paused);
    else
        prepareCue(*selected, store, player, PlaybackStatus::paused);
}

void advanceToNext(bool playImmediately, CueProjectStore& store, AudioPlaybackController& player)
{
    const QList<Cue> cues = store.project().cues;
    if (cues.isEmpty())
        return;
    // The selection takes precedence; the loaded cue counts only when nothing is selected.
    const std::optional<QUuid> reference = store.selectedCueID() ? store.selectedCueID() : player.currentCueID();
    // Stays 0 when there is no reference or its id is no longer in the list, which leads to the
    // first cue.
    qsizetype next = 0;
    if (reference) {
        const auto found = std::find_if(cues.cbegin(), cues.cend(), [&](const Cue& cue) { return cue.id == *reference; });
        // With three cues, a reference at index 2 gives (2 + 1) % 3 = 0. A single cue is followed
        // by itself.
        if (found != cues.cend())
            next = ((found - cues.cbegin()) + 1) % cues.size();
    }
    const Cue cue = cues.at(next);
    store.setSelectedCueID(cue.id);
    player.removePendingSeek(cue.id);
    if (playImmediately)
        player.playOrResume(cue, store);
    else
        prepareCue(cue, store, player, PlaybackStatus::paused);
}

} // namespace quorvel::CuePlaybackActionPerformer
