#include "DeviceCommandLine.h"

#include "AudioDeviceCatalog.h"
#include "PulseContext.h"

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
    // One connection for both questions.
    const std::unique_ptr<audio::PulseContext> connection
        = audio::PulseContext::connect("Quorvel Player devices", std::chrono::milliseconds(1000));
    const QList<AudioOutputDevice> devices = connection ? AudioDeviceCatalog::outputDevices(connection.get())
                                                        : QList<AudioOutputDevice>();
    const std::optional<QString> defaultUid = connection ? AudioDeviceCatalog::defaultOutputDeviceUID(connection.get())
                                                         : std::nullopt;
    for (const AudioOutputDevice& device : devices) {
        out << device.uid << '\t' << device.name;
        if (defaultUid && device.uid == *defaultUid)
            out << "\t(default)";
        out << '\n';
    }
    out.flush();
    return 0;
}

} // namespace quorvel::DeviceCommandLine
