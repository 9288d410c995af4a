/*
 * Turns a playback status into its text; stopped leaves the switch and shares the final return
 * with out-of-range values.
 */
#include "PlaybackStatus.h"

namespace quorvel {

QString playbackStatusRawValue(PlaybackStatus status)
{
    switch (status) {
    case PlaybackStatus::playing: return QStringLiteral("playing");
    case PlaybackStatus::paused: return QStringLiteral("paused");
    case PlaybackStatus::stopped: break;
    }
    return QStringLiteral("stopped");
}

} // namespace quorvel
