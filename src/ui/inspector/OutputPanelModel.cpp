/*
 * Sits between the output controls and three stores: the project, the master level and the user
 * settings. The device lock alone is copied into a member; master values and the meter position
 * are read from their owner on each call. Setters write to the owner, and the change signals then
 * tell the panel to read again.
 */
#include "OutputPanelModel.h"

#include "AdjustableValue.h"
#include "CueProjectStore.h"
#include "DecibelScale.h"

#include <QSettings>

#include <cmath>

namespace quorvel::ui {

OutputPanelModel::OutputPanelModel(CueProjectStore& store, AdjustableValue& master, QSettings& settings,
                                   QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_master(master)
    , m_settings(settings)
{
    connect(&m_store, &CueProjectStore::projectLoadRevisionChanged, this, &OutputPanelModel::applyProjectLockState);
    connect(&m_master, &AdjustableValue::valueChanged, this, &OutputPanelModel::masterGainChanged);
    connect(&m_master, &AdjustableValue::lockedChanged, this, &OutputPanelModel::locksChanged);
    applyProjectLockState();
}

// Also called when the panel is shown. It only reads the project, so taking over the lock adds no
// edit.
void OutputPanelModel::applyProjectLockState()
{
    const bool locked = m_store.project().workspaceState.outputDeviceLocked;
    if (m_outputDeviceLocked == locked)
        return;
    m_outputDeviceLocked = locked;
    emit locksChanged();
}

bool OutputPanelModel::masterLocked() const
{
    return m_master.isLocked();
}

void OutputPanelModel::setOutputDeviceLocked(bool locked)
{
    if (m_outputDeviceLocked == locked)
        return;
    m_outputDeviceLocked = locked;
    // The copy can be behind the project, which may already hold this value; then there is nothing
    // to edit, but listeners still hear that the copy changed.
    if (m_store.project().workspaceState.outputDeviceLocked != locked) {
        m_store.editProject(std::nullopt,
                            [locked](CueProject& project) { project.workspaceState.outputDeviceLocked = locked; });
    }
    emit locksChanged();
}

void OutputPanelModel::setMasterLocked(bool locked)
{
    m_master.setLocked(locked);
}

double OutputPanelModel::masterGainDBFS() const
{
    return DecibelScale::masterGainDecibels(m_master.storedValue());
}

void OutputPanelModel::setMasterGainDBFS(double decibels)
{
    // NaN or an infinity would otherwise be converted and passed on as a volume.
    if (!std::isfinite(decibels))
        return;
    // The playback session brings the new gain to the sound.
    m_master.set(DecibelScale::masterVolume(decibels));
}

QString OutputPanelModel::peakMeterPosition() const
{
    return m_settings.value(peakMeterPositionKey, post).toString();
}

void OutputPanelModel::setPeakMeterPosition(const QString& position)
{
    // On fresh settings "post" equals the default, so choosing it writes nothing and emits
    // nothing.
    if (peakMeterPosition() == position)
        return;
    m_settings.setValue(peakMeterPositionKey, position);
    emit peakMeterPositionChanged();
}

std::pair<float, float> OutputPanelModel::shownLevels(const MeterLevels& levels) const
{
    if (showsPreMasterLevels())
        return {levels.leftPre, levels.rightPre};
    return {levels.leftPost, levels.rightPost};
}

} // namespace quorvel::ui
