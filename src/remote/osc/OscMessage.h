#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One argument of a received OSC message, reduced to what the remote control reads: numbers
// (int32, int64, float, double; true and false as 1 and 0) and strings. Other types keep only
// their tag.
struct OscArgument {
    char type = 'N';
    std::optional<double> number;
    QString text;

    static OscArgument integer(qint32 value) { return {'i', double(value), {}}; }
    static OscArgument real(float value) { return {'f', double(value), {}}; }
    static OscArgument string(const QString& value) { return {'s', std::nullopt, value}; }

    friend bool operator==(const OscArgument&, const OscArgument&) = default;
};

// One OSC message: its address (which may hold a pattern) and its arguments.
struct OscMessage {
    QString address;
    QList<OscArgument> arguments;

    friend bool operator==(const OscMessage&, const OscMessage&) = default;
};

// The OSC wire form, with liblo as the codec. Pure functions over bytes, safe on any input.
namespace OscPackets {

// Packets larger than this are refused unread (ours are a few dozen bytes).
constexpr qsizetype maximumPacketSize = 8192;
// Bundles inside bundles deeper than this, or more messages than this in one packet, are refused.
constexpr int maximumBundleDepth = 4;
constexpr int maximumMessagesPerPacket = 32;

// The messages of one packet (a message, or a bundle of them, carried out at once whatever its
// time tag), or none when any part of it is malformed or over the limits.
std::optional<QList<OscMessage>> decode(const QByteArray& packet);

// The packet of one message; strings, int32, float and double arguments.
QByteArray encode(const OscMessage& message);

} // namespace OscPackets

} // namespace quorvel
