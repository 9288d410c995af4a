/*
 * Ties each playback action to a raw text value and a displayed title. Both come from switches
 * over the enum, and the reverse lookup compares rawValue results across allCases, so each
 * spelling is written in one place. The raw values are also the keys of the binding table, so
 * changing one breaks the match with keys kept under the old spelling.
 */
#include "KeyboardShortcutActionID.h"

namespace quorvel::KeyboardShortcutActions {

const QList<KeyboardShortcutActionID>& allCases()
{
    // Written out by hand, so a new enumerator must be added here too; otherwise fromRawValue
    // can't find it, even with a case in both switches.
    static const QList<KeyboardShortcutActionID> cases{
        KeyboardShortcutActionID::togglePlayback, KeyboardShortcutActionID::stop,
        KeyboardShortcutActionID::cueAndStop,     KeyboardShortcutActionID::cueAndPlay,
        KeyboardShortcutActionID::nextCueAndPlay, KeyboardShortcutActionID::nextCueAndStop,
        KeyboardShortcutActionID::fadePlay,       KeyboardShortcutActionID::crossfade,
        KeyboardShortcutActionID::fadeStop,
    };
    return cases;
}

QString rawValue(KeyboardShortcutActionID action)
{
    // Leaving out a default lets compilers warn when an enumerator has no case.
    switch (action) {
    case KeyboardShortcutActionID::togglePlayback: return QStringLiteral("togglePlayback");
    case KeyboardShortcutActionID::stop: return QStringLiteral("stop");
    case KeyboardShortcutActionID::cueAndStop: return QStringLiteral("cueAndStop");
    case KeyboardShortcutActionID::cueAndPlay: return QStringLiteral("cueAndPlay");
    case KeyboardShortcutActionID::nextCueAndPlay: return QStringLiteral("nextCueAndPlay");
    case KeyboardShortcutActionID::nextCueAndStop: return QStringLiteral("nextCueAndStop");
    case KeyboardShortcutActionID::fadePlay: return QStringLiteral("fadePlay");
    case KeyboardShortcutActionID::crossfade: return QStringLiteral("crossfade");
    case KeyboardShortcutActionID::fadeStop: return QStringLiteral("fadeStop");
    }
    // Reached only with a value outside the enumerators, such as one from a bad cast. That is
    // undefined behaviour in release builds, so the return below is no usable fallback.
    Q_UNREACHABLE();
    return {};
}

QString title(KeyboardShortcutActionID action)
{
    switch (action) {
    case KeyboardShortcutActionID::togglePlayback: return QStringLiteral("再生／一時停止");
    case KeyboardShortcutActionID::stop: return QStringLiteral("停止");
    case KeyboardShortcutActionID::cueAndStop: return QStringLiteral("最初で停止");
    case KeyboardShortcutActionID::cueAndPlay: return QStringLiteral("最初から再生");
    case KeyboardShortcutActionID::nextCueAndPlay: return QStringLiteral("次を再生");
    case KeyboardShortcutActionID::nextCueAndStop: return QStringLiteral("次で停止");
    case KeyboardShortcutActionID::fadePlay: return QStringLiteral("フェード再生");
    case KeyboardShortcutActionID::crossfade: return QStringLiteral("クロスフェード");
    case KeyboardShortcutActionID::fadeStop: return QStringLiteral("フェード停止");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<KeyboardShortcutActionID> fromRawValue(const QString& raw)
{
    // The first match wins, so raw values must stay distinct.
    for (KeyboardShortcutActionID action : allCases()) {
        if (rawValue(action) == raw) // QString == is exact and case-sensitive
            return action;
    }
    return std::nullopt;
}

} // namespace quorvel::KeyboardShortcutActions
