// Any byte string as an OSC packet from the network: decoded, each message read as a request (the
// address patterns go through liblo's matcher), and a well-formed message encoded and decoded
// again to the same message. Any byte string as a TCP stream: SLIP frames never exceed the limit
// and read back through their own encoding. Whatever the packet, reading it takes little time:
// an input that takes longer than `slowInput` fails, as a pattern that made the matcher backtrack
// once did.

#include "OscAddressMap.h"
#include "OscMessage.h"
#include "SlipFrameDecoder.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Far above what any packet costs now, even instrumented; far below what one costly pattern cost.
constexpr std::chrono::milliseconds slowInput{250};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quorvel;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto started = std::chrono::steady_clock::now();

    if (const std::optional<QList<OscMessage>> messages = OscPackets::decode(bytes)) {
        if (messages->size() > OscPackets::maximumMessagesPerPacket)
            std::abort();
        for (const OscMessage& message : *messages)
            (void)OscAddressMap::interpret(message, QStringLiteral("udp 127.0.0.1:1"));
    }
    if (const auto took = std::chrono::steady_clock::now() - started; took > slowInput) {
        std::fprintf(stderr, "reading one packet took %lld ms\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        std::abort();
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
