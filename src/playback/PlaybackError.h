#pragma once

#include <QString>

namespace quorvel {

// Why a start failed inside the player. It never reaches the operator: the controller reports
// failures through its own error title and message.
enum class PlaybackError { couldNotStart };

inline QString playbackErrorDescription(PlaybackError error)
{
    switch (error) {
    case PlaybackError::couldNotStart:
        return QStringLiteral("オーディオ再生を開始できません");
    }
    return {};
}

} // namespace quorvel
