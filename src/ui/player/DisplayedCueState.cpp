/*
 * Reduces a cue and the player's reading to one of four kinds on construction, then maps that kind
 * to a colour, an icon name and a help text. The object keeps no link to the player, so a new
 * reading needs a new object.
 */
#include "DisplayedCueState.h"

#include "Appearance.h"

namespace quorvel::ui {

namespace {

DisplayedCueState::Kind kindOf(const QUuid& cueID, const PlayerReading& player)
{
    // currentCueID is optional: with no cue loaded it equals no id, so this covers an empty player
    // as well.
    if (player.currentCueID != cueID)
        return DisplayedCueState::Kind::notLoaded;
    switch (player.playbackStatus) {
    case PlaybackStatus::playing:
        return DisplayedCueState::Kind::playing;
    case PlaybackStatus::paused:
        return DisplayedCueState::Kind::paused;
    case PlaybackStatus::stopped:
        break;
    }
    return DisplayedCueState::Kind::stopped;
}

} // namespace

DisplayedCueState::DisplayedCueState(const QUuid& cueID, const PlayerReading& player)
    : m_kind(kindOf(cueID, player))
{
}

QColor DisplayedCueState::statusColor(const Appearance& appearance) const
{
    switch (m_kind) {
    case Kind::notLoaded:
        return appearance.secondaryText();
    case Kind::stopped:
        return QColor(0xE5, 0x39, 0x35);
    case Kind::playing:
        return Appearance::playbackGreen();
    case Kind::paused:
        return QColor(0x1E, 0x88, 0xE5);
    }
    return appearance.secondaryText();
}

QString DisplayedCueState::iconName() const
{
    switch (m_kind) {
    case Kind::playing:
        return QStringLiteral("play.circle.fill");
    case Kind::paused:
        return QStringLiteral("pause.circle.fill");
    // Not loaded and stopped share the stop icon and its help text; statusColor() is what tells
    // them apart.
    case Kind::notLoaded:
    case Kind::stopped:
        break;
    }
    return QStringLiteral("stop.circle.fill");
}

QString DisplayedCueState::iconHelp() const
{
    switch (m_kind) {
    case Kind::playing:
        return QStringLiteral("再生中");
    case Kind::paused:
        return QStringLiteral("一時停止中");
    case Kind::notLoaded:
    case Kind::stopped:
        break;
    }
    return QStringLiteral("停止");
}

} // namespace quorvel::ui
