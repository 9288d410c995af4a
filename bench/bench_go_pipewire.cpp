// GO at the speaker on native PipeWire: the player on its PipeWire backend
// (QUORVEL_AUDIO_BACKEND=pipewire) against the floor of a minimal pw_stream client, read from the
// monitor of the sink "stage" by a native recording stream; the floor client and the monitor ask
// for the player's node.latency, so that neither lowers the graph's quantum below what the player
// gets on its own. What is measured, the goals and the soak are PlayerPipeDriver's, the same as
// bench_go_end_to_end's over the PulseAudio protocol, so that the rows of both stack into one table.
//
// Usage: bench_go_pipewire [TRIALS [FIRST_GO_TRIALS]] | --soak SECONDS | --seams [SEAMS [TRIALS]]
// | --osc-flood [TRIALS]   (default 40 and 10; needs
// a PipeWire server, e.g. scripts/sound-server start DIR pipewire-native, started with
// SOUND_SERVER_PLAIN=1 as a desktop starts it, or without for the real-time row; build with
// CMAKE_BUILD_TYPE=Release). GO_TRACE and GO_PLAYER as PlayerPipeDriver says.

#include "BenchSupport.h"
#include "PipeWireBackend.h"
#include "PipeWireMonitorCapture.h"
#include "PipeWireToneClient.h"
#include "PlayerPipeDriver.h"

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>

namespace {

// The quantum the player's stream asks for.
const std::string kLatency = "128/48000";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (!quorvel::audio::PipeWireBackend::serverAnswers(std::chrono::seconds(1)))
        bench::fail(QStringLiteral("no PipeWire server answers; start one with scripts/sound-server and export its environment"));
    std::unique_ptr<PipeWireMonitorCapture> capture = PipeWireMonitorCapture::open(PlayerPipeDriver::kSink, kLatency);
    if (!capture)
        bench::fail(QStringLiteral("cannot record from the monitor of %1").arg(QString::fromLatin1(PlayerPipeDriver::kSink)));
    PlayerPipeDriver driver(PlayerPipeDriver::serverLabel(QStringLiteral("PipeWire native")), *capture,
                            [] { return PipeWireToneClient::open(PlayerPipeDriver::kSink, kLatency); },
                            // The player's stream asks for the same quantum.
                            [] { return PipeWireToneClient::open(PlayerPipeDriver::kSink, kLatency); },
                            QStringLiteral("pipewire"));
    return driver.run(argc, argv);
}
