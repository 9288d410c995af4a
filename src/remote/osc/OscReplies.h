#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace quorvel {

class PlaybackSession;

// What the server sends back, as OSC packets with one JSON string argument:
//   /reply/<address>  {"status":"ok"|"error"|"ignored","data":...}
//   /update           {"state":"playing"|"paused"|"stopped","cue":{"number":N,"name":"..."}|null,"remaining":S}
namespace OscReplies {

QByteArray reply(const QString& address, const QString& status, const QJsonValue& data);

// The player's state as pushed to subscribers: its status, the loaded cue (its number in the
// active playlist, null when it is not there) and the seconds left of it, to a tenth.
QJsonObject playerState(const PlaybackSession& session);
QByteArray update(const QJsonObject& state);

} // namespace OscReplies

} // namespace quorvel
