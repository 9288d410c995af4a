#pragma once

#include "PlaybackStatus.h"

#include <QUuid>

#include <optional>

namespace quorvel {
class AudioPlaybackController;
}

namespace quorvel::ui {

// What the player views read of the cue player at one moment, as plain values, so that what they
// show can be worked out apart from the player.
struct PlayerReading {
    std::optional<QUuid> currentCueID;
    PlaybackStatus playbackStatus = PlaybackStatus::stopped;
    double currentTime = 0;
    double duration = 0;

    static PlayerReading of(const AudioPlaybackController& player);
};

} // namespace quorvel::ui
