/*
 * Joins message and path, reason first: "No such file: /a.wav".
 */
#include "AudioFileError.h"

namespace quorvel {

QString AudioFileError::description() const
{
    return message + QStringLiteral(": ") + path;
}

} // namespace quorvel
