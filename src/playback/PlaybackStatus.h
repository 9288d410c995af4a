#pragma once

#include <QString>

namespace quorvel {

// What the transport shows for the loaded cue.
enum class PlaybackStatus { stopped, playing, paused };

// "stopped", "playing" or "paused": the status as the terminal player and the remote controls'
// replies spell it.
QString playbackStatusRawValue(PlaybackStatus status);

} // namespace quorvel
