/*
 * Lists the sound server's output devices as tab-separated lines and marks the default by
 * comparing uids. run settles other commands and wrong usage before it opens a backend, so those
 * cases do not touch the sound server.
 */
#include "DeviceCommandLine.h"

#include "AudioBackendSelection.h"
#include "SystemOutputDeviceHardware.h"

namespace quorvel::DeviceCommandLine {

namespace {
const QString devicesCommand = QStringLiteral("devices");
}

QStringList usageLines()
{
    return {QStringLiteral("quorvel-player devices")};
}

bool isSubcommand(const QStringList& arguments)
{
    // The size is tested first because at(1) needs a second element.
    return arguments.size() >= 2 && arguments.at(1) == devicesCommand;
}

std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (!isSubcommand(arguments))
        return std::nullopt;
    if (arguments.size() != 2) {
        err << "usage: " << usageLines().constFirst() << '\n';
        err.flush();
        return 2;
    }
    // The server playback would use (PipeWire, then PulseAudio), on one connection for both questions.
    const audio::AudioBackendSelection backend = audio::createSystemBackend();
    SystemOutputDeviceHardware hardware(backend.pulse, backend.pipewire);
    const QList<AudioOutputDevice> devices = hardware.outputDevices();
    const std::optional<QString> defaultUid = hardware.defaultOutputDeviceUID();
    for (const AudioOutputDevice& device : devices) {
        out << device.uid << '\t' << device.name;
        // When the server names no default, or names one that is not in the list, the lines are
        // printed without a mark.
        if (defaultUid && device.uid == *defaultUid)
            out << "\t(default)";
        out << '\n';
    }
    out.flush();
    return 0;
}

} // namespace quorvel::DeviceCommandLine
