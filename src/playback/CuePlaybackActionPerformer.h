#pragma once

#include "KeyboardShortcutActionID.h"

namespace quorvel {

class AudioPlaybackController;
class CueProjectStore;

// Carries out the nine playback commands against the store and the player. Stateless; main thread.
namespace CuePlaybackActionPerformer {

// Fade and crossfade lengths longer than this are taken as this.
inline constexpr double longestFadeDuration = 20.0;

void perform(KeyboardShortcutActionID action, CueProjectStore& store, AudioPlaybackController& player);
// Stops and stands by on the first cue of the list (or resets the player when there is none).
void stopAndCueFirst(CueProjectStore& store, AudioPlaybackController& player);
// Stands by on the selected cue at its trim start, paused.
void cueAndStop(CueProjectStore& store, AudioPlaybackController& player);
// Selects the cue after the selected (or loaded) one, wrapping round, and plays or loads it.
void advanceToNext(bool playImmediately, CueProjectStore& store, AudioPlaybackController& player);

} // namespace CuePlaybackActionPerformer

} // namespace quorvel
