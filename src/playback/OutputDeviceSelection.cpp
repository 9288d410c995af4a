#include "OutputDeviceSelection.h"

#include "OutputDeviceHardware.h"

#include <algorithm>

namespace quorvel {

OutputDeviceSelection::OutputDeviceSelection(OutputDeviceHardware& hardware, QObject* parent)
    : QObject(parent)
    , m_hardware(hardware)
{
}

std::optional<QString> OutputDeviceSelection::setting() const
{
    if (!m_pickedUID.isEmpty() && !isListed(m_pickedUID))
        return m_pickedUID;
    if (m_selectedUID.isEmpty())
        return std::nullopt;
    return m_selectedUID;
}

bool OutputDeviceSelection::isListed(const QString& uid) const
{
    return std::any_of(m_devices.begin(), m_devices.end(),
                       [&uid](const AudioOutputDevice& device) { return device.uid == uid; });
}

void OutputDeviceSelection::refresh()
{
    setDevices(m_hardware.outputDevices());
    if (!m_pickedUID.isEmpty() && isListed(m_pickedUID)) {
        if (m_selectedUID != m_pickedUID) {
            // The picked device is back: the choice returns to it, as the operator made it.
            (void)m_hardware.setDefaultOutputDevice(m_pickedUID);
            choose(m_pickedUID);
        }
        return;
    }
    if (!m_selectedUID.isEmpty() && isListed(m_selectedUID))
        return;
    QString choice;
    if (const std::optional<QString> systemDefault = m_hardware.defaultOutputDeviceUID())
        choice = *systemDefault;
    else if (!m_devices.isEmpty())
        choice = m_devices.first().uid;
    if (m_pickedUID.isEmpty())
        choose(choice);
    else
        setSelectedUID(choice);  // shown; the sound stays bound to the picked device
}

std::optional<OutputDeviceSelection::Failure> OutputDeviceSelection::select(const QString& uid)
{
    if (!isListed(uid))
        return Failure{QStringLiteral("出力先が見つかりません"), QStringLiteral("機器を接続し直して、再読み込みしてください。")};
    if (m_hardware.setDefaultOutputDevice(uid) != 0)
        return Failure{QStringLiteral("出力先を変更できません"), QStringLiteral("機器の接続状態を確認してください。")};
    m_pickedUID = uid;
    choose(uid);
    return std::nullopt;
}

void OutputDeviceSelection::setDevices(const QList<AudioOutputDevice>& devices)
{
    if (m_devices != devices) {
        m_devices = devices;
        emit devicesChanged();
    }
}

void OutputDeviceSelection::choose(const QString& uid)
{
    setSelectedUID(uid);
    emit chosen();
}

void OutputDeviceSelection::setSelectedUID(const QString& uid)
{
    if (m_selectedUID != uid) {
        m_selectedUID = uid;
        emit selectedUIDChanged();
    }
}

} // namespace quorvel
