/*
 * Picks the button to light for a keyboard action through a plain switch, in which togglePlayback
 * alone looks at whether something is playing.
 */
#include "KeyboardControlFeedback.h"

namespace quorvel {

KeyboardControlFeedback keyboardControlFeedback(KeyboardShortcutActionID action, bool isPlaying)
{
    switch (action) {
    case KeyboardShortcutActionID::togglePlayback:
        // Playing gives pause and not playing gives play, so the button names the change that a
        // toggle makes to the state passed in.
        return isPlaying ? KeyboardControlFeedback::pause : KeyboardControlFeedback::play;
    case KeyboardShortcutActionID::stop:
        return KeyboardControlFeedback::stop;
    case KeyboardShortcutActionID::cueAndStop:
        return KeyboardControlFeedback::cueAndStop;
    case KeyboardShortcutActionID::cueAndPlay:
        return KeyboardControlFeedback::cueAndPlay;
    case KeyboardShortcutActionID::nextCueAndPlay:
        return KeyboardControlFeedback::nextCueAndPlay;
    case KeyboardShortcutActionID::nextCueAndStop:
        return KeyboardControlFeedback::nextCueAndStop;
    case KeyboardShortcutActionID::fadePlay:
        return KeyboardControlFeedback::fadePlay;
    case KeyboardShortcutActionID::crossfade:
        return KeyboardControlFeedback::crossfade;
    case KeyboardShortcutActionID::fadeStop:
        return KeyboardControlFeedback::fadeStop;
    }
    // Reached by a value without a case above. Leaving out a default label lets compilers warn
    // when a new action is not handled.
    return KeyboardControlFeedback::play;
}

} // namespace quorvel
