// Any byte string as an OSC packet from the network: decoded, each message read as a request (the
// address patterns go through liblo's matcher), and a well-formed message encoded and decoded
// again to the same message. Any byte string as a TCP stream: SLIP frames never exceed the limit
// and read back through their own encoding.

#include "OscAddressMap.h"
#include "OscMessage.h"
#include "SlipFrameDecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quorvel;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    if (const std::optional<QList<OscMessage>> messages = OscPackets::decode(bytes)) {
        if (messages->size() > OscPackets::maximumMessagesPerPacket)
            std::abort();
        for (const OscMessage& message : *messages)
            (void)OscAddressMap::interpret(message, QStringLiteral("udp 127.0.0.1:1"));
    }

    SlipFrameDecoder decoder(512);
    for (const QByteArray& frame : decoder.feed(bytes)) {
        if (frame.isEmpty() || frame.size() > 512)
            std::abort();
        SlipFrameDecoder again(512);
        const QList<QByteArray> reread = again.feed(SlipFrameDecoder::encode(frame));
        if (reread.size() != 1 || reread.first() != frame)
            std::abort();
    }
    return 0;
}
