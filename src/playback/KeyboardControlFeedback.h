#pragma once

#include "KeyboardShortcutActionID.h"

namespace quorvel {

// Which transport button the window briefly lights for a command fired from the keyboard.
enum class KeyboardControlFeedback {
    play,
    pause,
    stop,
    cueAndStop,
    cueAndPlay,
    nextCueAndPlay,
    nextCueAndStop,
    fadePlay,
    crossfade,
    fadeStop,
};

// The feedback of an action: togglePlayback lights "pause" while something plays, else "play".
KeyboardControlFeedback keyboardControlFeedback(KeyboardShortcutActionID action, bool isPlaying);

} // namespace quorvel
