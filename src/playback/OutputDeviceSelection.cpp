#include "OutputDeviceSelection.h"

#include "OutputDeviceHardware.h"

#include <algorithm>

namespace quorvel {

OutputDeviceSelection::OutputDeviceSelection(OutputDeviceHardware& hardware, QObject* parent)
    : QObject(parent)
    , m_hardware(hardware)
{
    m_pickWorker.setMaxThreadCount(1);
}

OutputDeviceSelection::~OutputDeviceSelection()
{
    // The worker uses the hardware, which outlives this object but not necessarily the process.
    m_pickWorker.waitForDone();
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
            // The picked device is back: the choice returns to it, as the operator made it. The
            // system default follows on the pick's worker, in order after any pick under way.
            m_pickWorker.start([this, uid = m_pickedUID] { (void)m_hardware.setDefaultOutputDevice(uid); });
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

void OutputDeviceSelection::select(const QString& uid)
{
    if (!isListed(uid)) {
        emit pickFinished(Failure{QStringLiteral("出力先が見つかりません"),
                                  QStringLiteral("機器を接続し直して、再読み込みしてください。")});
        return;
    }
    ++m_picksUnderWay;
    m_pickWorker.start([this, uid] {
        const std::int32_t status = m_hardware.setDefaultOutputDevice(uid);
        // Queued: settled on the main thread. The destructor waits for this thread first, and a
        // queued call to a destroyed object is dropped.
        QMetaObject::invokeMethod(this, [this, uid, status] { finishPick(uid, status); }, Qt::QueuedConnection);
    });
}

void OutputDeviceSelection::finishPick(const QString& uid, std::int32_t status)
{
    --m_picksUnderWay;
    if (status != 0) {
        emit pickFinished(Failure{QStringLiteral("出力先を変更できません"), QStringLiteral("機器の接続状態を確認してください。")});
        return;
    }
    m_pickedUID = uid;
    choose(uid);
    emit pickFinished(std::nullopt);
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
