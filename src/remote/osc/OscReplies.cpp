/*
 * Builds the OSC packets that go back to senders, each with one JSON string argument, and the
 * player snapshot that the pushed ones carry. The snapshot is a plain JSON object, made apart from
 * its encoding, so it can be compared with an earlier one before a packet is built.
 */
#include "OscReplies.h"

#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "OscMessage.h"
#include "PlaybackSession.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

QByteArray withJson(const QString& address, const QJsonObject& object)
{
    const QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return OscPackets::encode(OscMessage{address, {OscArgument::string(json)}});
}

} // namespace

QByteArray OscReplies::reply(const QString& address, const QString& status, const QJsonValue& data)
{
    // The address brings its own leading slash: "/go" gives "/reply/go".
    return withJson(QStringLiteral("/reply") + address, QJsonObject{{"status", status}, {"data", data}});
}

QJsonObject OscReplies::playerState(const PlaybackSession& session)
{
    const AudioPlaybackController& player = session.player();
    QJsonValue cue = QJsonValue::Null;
    double remaining = 0;
    if (const std::optional<QUuid> id = player.currentCueID()) {
        const QList<Cue>& cues = session.store().project().cues;
        // Kept when the loaded cue is not in the project's list: a null number with an empty name,
        // while a null cue means that nothing is loaded.
        QJsonObject loaded{{"number", QJsonValue::Null}, {"name", QString()}};
        for (qsizetype i = 0; i < cues.size(); ++i) {
            if (cues.at(i).id == *id) {
                loaded = QJsonObject{{"number", int(i) + 1}, {"name", cues.at(i).name}};
                break;
            }
        }
        cue = loaded;
        // A position past the duration gives 0, not a negative time. 12.34 seconds left becomes
        // 123.4, rounds to 123 and is sent as 12.3.
        remaining = std::round(std::max(player.duration() - player.currentTime(), 0.0) * 10.0) / 10.0;
    }
    return QJsonObject{{"state", playbackStatusRawValue(player.playbackStatus())}, {"cue", cue}, {"remaining", remaining}};
}

QByteArray OscReplies::update(const QJsonObject& state)
{
    return withJson(QStringLiteral("/update"), state);
}

} // namespace quorvel
