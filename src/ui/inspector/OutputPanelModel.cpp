#include "OutputPanelModel.h"

#include "CueProjectStore.h"
#include "DecibelScale.h"

#include <QSettings>

#include <cmath>

namespace quorvel::ui {

OutputPanelModel::OutputPanelModel(CueProjectStore& store, QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_shownMasterVolume(store.project().masterVolume)
{
    connect(&m_store, &CueProjectStore::projectLoadRevisionChanged, this, &OutputPanelModel::applyProjectLockState);
    connect(&m_store, &CueProjectStore::projectChanged, this, [this] {
        if (m_store.project().masterVolume != m_shownMasterVolume) {
            m_shownMasterVolume = m_store.project().masterVolume;
            emit masterGainChanged();
        }
    });
    applyProjectLockState();
}

void OutputPanelModel::applyProjectLockState()
{
    const ProjectWorkspaceState& workspace = m_store.project().workspaceState;
    if (m_outputDeviceLocked == workspace.outputDeviceLocked && m_masterLocked == workspace.masterLocked)
        return;
    m_outputDeviceLocked = workspace.outputDeviceLocked;
    m_masterLocked = workspace.masterLocked;
    emit locksChanged();
}

void OutputPanelModel::setOutputDeviceLocked(bool locked)
{
    if (m_outputDeviceLocked == locked)
        return;
    m_outputDeviceLocked = locked;
    if (m_store.project().workspaceState.outputDeviceLocked != locked) {
        m_store.editProject(std::nullopt,
                            [locked](CueProject& project) { project.workspaceState.outputDeviceLocked = locked; });
    }
    emit locksChanged();
}

void OutputPanelModel::setMasterLocked(bool locked)
{
    if (m_masterLocked == locked)
        return;
    m_masterLocked = locked;
    if (m_store.project().workspaceState.masterLocked != locked) {
        m_store.editProject(std::nullopt, [locked](CueProject& project) { project.workspaceState.masterLocked = locked; });
    }
    emit locksChanged();
}

double OutputPanelModel::masterGainDBFS() const
{
    return DecibelScale::masterGainDecibels(m_store.project().masterVolume);
}

void OutputPanelModel::setMasterGainDBFS(double decibels)
{
    if (!std::isfinite(decibels))
        return;
    const double volume = DecibelScale::masterVolume(decibels);
    if (volume == m_store.project().masterVolume)
        return;
    // The playback session brings the new gain to the sound.
    m_store.editProject(masterUndoKey, [volume](CueProject& project) { project.masterVolume = volume; });
}

QString OutputPanelModel::peakMeterPosition() const
{
    return m_settings.value(peakMeterPositionKey, post).toString();
}

void OutputPanelModel::setPeakMeterPosition(const QString& position)
{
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
