/*
 * Turns raw OSC packets into a flat list of messages, and a single message back into bytes.
 * Decoding walks bundles recursively here, checks an element's size before reading it, and leaves
 * only single messages to liblo. One bad element fails the whole packet, so a caller never gets
 * half a bundle. Both directions hold liblo's message in an owning pointer, which frees it on
 * early returns too.
 */
#include "OscMessage.h"

#include <lo/lo_lowlevel.h>

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <memory>

namespace quorvel {

namespace {

struct MessageDeleter {
    void operator()(lo_message message) const { lo_message_free(message); }
};
using MessagePointer = std::unique_ptr<std::remove_pointer_t<lo_message>, MessageDeleter>;

const QByteArray bundleTag("#bundle", 8); // with its terminating zero

// liblo's arguments lie packed in the message, at any alignment.
template <typename T>
T read(const lo_arg* argument)
{
    // Reading through a cast pointer would be undefined at a misaligned address; copying the bytes
    // works anywhere.
    T value;
    std::memcpy(&value, argument, sizeof value);
    return value;
}

std::optional<OscMessage> decodeMessage(const char* data, qsizetype size)
{
    // liblo reads from (and byte-swaps) a copy of its own; it wants a mutable pointer.
    QByteArray copy(data, size);
    int result = 0;
    const MessagePointer decoded(lo_message_deserialise(copy.data(), size_t(copy.size()), &result));
    // Either sign of failure refuses the message, a null pointer or a non-zero code; one that came
    // with an error is still freed.
    if (!decoded || result != 0)
        return std::nullopt;
    OscMessage message;
    // The address is the message's first, zero-terminated and validated, string.
    message.address = QString::fromUtf8(copy.constData(), qsizetype(qstrnlen(copy.constData(), size_t(copy.size()))));
    const char* types = lo_message_get_types(decoded.get());
    lo_arg** values = lo_message_get_argv(decoded.get());
    const int count = lo_message_get_argc(decoded.get());
    for (int i = 0; i < count; ++i) {
        const lo_arg* value = values[i];
        OscArgument argument;
        // The tag is kept whatever the type, so an argument that is not read here still holds its
        // place in the list.
        argument.type = types[i];
        switch (types[i]) {
        case LO_INT32: argument.number = double(read<std::int32_t>(value)); break;
        case LO_INT64: argument.number = double(read<std::int64_t>(value)); break;
        case LO_FLOAT: argument.number = double(read<float>(value)); break;
        case LO_DOUBLE: argument.number = read<double>(value); break;
        // True and false carry no bytes in the message; the tag alone gives the value.
        case LO_TRUE: argument.number = 1.0; break;
        case LO_FALSE: argument.number = 0.0; break;
        case LO_STRING:
        case LO_SYMBOL: argument.text = QString::fromUtf8(reinterpret_cast<const char*>(value)); break;
        default: break;
        }
        message.arguments.append(argument);
    }
    return message;
}

bool decodeInto(const char* data, qsizetype size, int depth, QList<OscMessage>& messages)
{
    // OSC sizes are multiples of four, and the shortest message has 8 bytes: four for the address,
    // four for the type tags. The minimum also keeps the comparison below inside the data.
    if (size < 8 || size % 4 != 0)
        return false;
    if (std::memcmp(data, bundleTag.constData(), size_t(bundleTag.size())) != 0) {
        std::optional<OscMessage> message = decodeMessage(data, size);
        if (!message || messages.size() >= OscPackets::maximumMessagesPerPacket)
            return false;
        messages.append(std::move(*message));
        return true;
    }
    // The top level is depth 0, so bundles may nest at depths 0 to 3 and a fifth level is refused.
    // A bundle of just its 16-byte head is valid and yields no messages.
    if (depth >= OscPackets::maximumBundleDepth || size < 16)
        return false;
    // "#bundle", a time tag, then elements each with a 32-bit big-endian size in front.
    qsizetype offset = 16;
    while (offset < size) {
        if (size - offset < 4)
            return false;
        const qint32 elementSize = qFromBigEndian<qint32>(data + offset);
        offset += 4;
        // Compared with what is left after the size field, so an element can't reach past its
        // bundle; zero and negative sizes are refused as well.
        if (elementSize <= 0 || elementSize > size - offset)
            return false;
        if (!decodeInto(data + offset, elementSize, depth + 1, messages))
            return false;
        offset += elementSize;
    }
    return true;
}

} // namespace

std::optional<QList<OscMessage>> OscPackets::decode(const QByteArray& packet)
{
    if (packet.size() > maximumPacketSize)
        return std::nullopt;
    QList<OscMessage> messages;
    if (!decodeInto(packet.constData(), packet.size(), 0, messages))
        return std::nullopt;
    return messages;
}

QByteArray OscPackets::encode(const OscMessage& message)
{
    const MessagePointer built(lo_message_new());
    for (const OscArgument& argument : message.arguments) {
        switch (argument.type) {
        case LO_INT32: lo_message_add_int32(built.get(), qint32(argument.number.value_or(0))); break;
        case LO_FLOAT: lo_message_add_float(built.get(), float(argument.number.value_or(0))); break;
        case LO_DOUBLE: lo_message_add_double(built.get(), argument.number.value_or(0)); break;
        case LO_STRING: lo_message_add_string(built.get(), argument.text.toUtf8().constData()); break;
        case LO_TRUE: lo_message_add_true(built.get()); break;
        case LO_FALSE: lo_message_add_false(built.get()); break;
        // Any other type, int64 included, goes out as nil, which keeps later arguments at their
        // positions.
        default: lo_message_add_nil(built.get()); break;
        }
    }
    const QByteArray address = message.address.toUtf8();
    size_t size = lo_message_length(built.get(), address.constData());
    QByteArray packet(qsizetype(size), Qt::Uninitialized);
    if (!lo_message_serialise(built.get(), address.constData(), packet.data(), &size))
        return {};
    packet.truncate(qsizetype(size));
    return packet;
}

} // namespace quorvel
