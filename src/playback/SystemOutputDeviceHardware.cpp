/*
 * Lists, reads and sets the server's output devices, asking the PipeWire backend's catalog when
 * there is such a backend and the PulseAudio connection otherwise. Both reads only try for
 * m_serverUse and fall back on their cached answer, while the setter waits for it. A pick leaves
 * the caches alone, so they show it only after a later read that gets the lock.
 */
#include "SystemOutputDeviceHardware.h"

#include "AudioDeviceCatalog.h"
#include "PipeWireBackend.h"
#include "PipeWireDeviceCatalog.h"
#include "PulseAudioBackend.h"
#include "PulseContext.h"

#include <pulse/def.h>

namespace quorvel {

SystemOutputDeviceHardware::SystemOutputDeviceHardware(audio::PulseAudioBackend* pulse,
                                                       audio::PipeWireBackend* pipewire)
    : m_pulse(pulse)
    , m_pipewire(pipewire)
{
}

std::shared_ptr<audio::PulseContext> SystemOutputDeviceHardware::connection() const
{
    return m_pulse ? m_pulse->connection() : nullptr;
}

QList<AudioOutputDevice> SystemOutputDeviceHardware::outputDevices()
{
    const std::unique_lock use(m_serverUse, std::try_to_lock);
    if (!use.owns_lock())
        return m_lastListed;
    if (m_pipewire) {
        // A PipeWire backend without a catalog gives an empty list; m_pulse is not tried instead.
        audio::PipeWireDeviceCatalog* catalog = m_pipewire->catalog();
        m_lastListed = catalog ? catalog->outputDevices() : QList<AudioOutputDevice>();
        return m_lastListed;
    }
    // Held for the whole call, because the catalog gets only a raw pointer to the context.
    const std::shared_ptr<audio::PulseContext> shared = connection();
    m_lastListed = shared ? AudioDeviceCatalog::outputDevices(shared.get()) : QList<AudioOutputDevice>();
    return m_lastListed;
}

std::optional<QString> SystemOutputDeviceHardware::defaultOutputDeviceUID()
{
    const std::unique_lock use(m_serverUse, std::try_to_lock);
    // Until a first read has got the lock this is nullopt, the same answer as for no default
    // device.
    if (!use.owns_lock())
        return m_lastDefault;
    if (m_pipewire) {
        audio::PipeWireDeviceCatalog* catalog = m_pipewire->catalog();
        m_lastDefault = catalog ? catalog->defaultOutputDeviceUID() : std::nullopt;
        return m_lastDefault;
    }
    const std::shared_ptr<audio::PulseContext> shared = connection();
    m_lastDefault = shared ? AudioDeviceCatalog::defaultOutputDeviceUID(shared.get()) : std::nullopt;
    return m_lastDefault;
}

std::int32_t SystemOutputDeviceHardware::setDefaultOutputDevice(const QString& uid)
{
    const std::lock_guard use(m_serverUse);
    if (m_pipewire) {
        audio::PipeWireDeviceCatalog* catalog = m_pipewire->catalog();
        return catalog ? catalog->setDefaultOutputDevice(uid) : std::int32_t(PA_ERR_CONNECTIONREFUSED);
    }
    const std::shared_ptr<audio::PulseContext> shared = connection();
    return shared ? AudioDeviceCatalog::setDefaultOutputDevice(uid, shared.get()) : std::int32_t(PA_ERR_CONNECTIONREFUSED);
}

} // namespace quorvel
