#pragma once

namespace quorvel {

// What the transport shows for the loaded cue.
enum class PlaybackStatus { stopped, playing, paused };

} // namespace quorvel
