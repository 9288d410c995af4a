#pragma once

#include "PlaybackCommand.h"

#include <QString>

namespace quorvel {

// What one OSC message asks of the player.
struct OscRequest {
    enum class Kind {
        command,        // carry out `command`
        release,        // a button let go (first argument below 0.5): nothing to do
        connect,        // open a session with `passcode`
        replies,        // `enable` or stop replies to this sender
        updates,        // `enable` or stop state pushes to this sender
        unknownAddress, // no such address (`problem` says why)
        badArguments,   // a known address with arguments it cannot take (`problem` says which)
    };

    Kind kind = Kind::unknownAddress;
    PlaybackCommand command;
    QString passcode;
    bool enable = false;
    QString problem;
};

} // namespace quorvel
