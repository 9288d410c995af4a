/*
 * Converts repeat modes to and from their stored strings, with one spelling table serving both
 * directions.
 */
#include "RepeatMode.h"

namespace quorvel {

QString repeatModeRawValue(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::off:
        return QStringLiteral("off");
    case RepeatMode::one:
        return QStringLiteral("one");
    case RepeatMode::all:
        return QStringLiteral("all");
    }
    return QStringLiteral("off");
}

std::optional<RepeatMode> repeatModeFromRawValue(const QString& rawValue)
{
    // The match is exact, case included: "one" is found, "One" gives nullopt.
    for (RepeatMode mode : allRepeatModes())
        if (repeatModeRawValue(mode) == rawValue)
            return mode;
    return std::nullopt;
}

QList<RepeatMode> allRepeatModes()
{
    // A mode left out here could be written but not read back.
    return {RepeatMode::off, RepeatMode::one, RepeatMode::all};
}

} // namespace quorvel
