#include "CueInspectorModel.h"

#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "DecibelScale.h"
#include "TimecodeFormatter.h"

#include <cmath>

namespace quorvel::ui {

CueInspectorModel::CueInspectorModel(CueProjectStore& store, AudioPlaybackController& player, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_player(player)
    , m_shownCue(store.selectedCue())
{
    const auto follow = [this] {
        std::optional<Cue> cue = m_store.selectedCue();
        if (cue == m_shownCue)
            return;
        m_shownCue = std::move(cue);
        emit selectedCueChanged();
    };
    connect(&m_store, &CueProjectStore::projectChanged, this, follow);
    connect(&m_store, &CueProjectStore::selectedCueIDChanged, this, follow);
}

std::optional<Cue> CueInspectorModel::selectedCue() const
{
    return m_store.selectedCue();
}

QString CueInspectorModel::name() const
{
    const std::optional<Cue> cue = selectedCue();
    return cue ? cue->name : QString();
}

QString CueInspectorModel::notes() const
{
    const std::optional<Cue> cue = selectedCue();
    return cue ? cue->notes : QString();
}

bool CueInspectorModel::volumeLocked() const
{
    const std::optional<Cue> cue = selectedCue();
    return cue && cue->volumeLocked;
}

void CueInspectorModel::writeField(const QString& undoKey, const std::function<void(Cue&)>& change)
{
    const std::optional<QUuid> id = m_store.selectedCueID();
    if (!id)
        return;
    CueProject project = m_store.project();
    for (Cue& cue : project.cues) {
        if (cue.id != *id)
            continue;
        m_store.registerUndo(QStringLiteral("cue.") + id->toString(QUuid::WithoutBraces).toUpper()
                             + QLatin1Char('.') + undoKey);
        // Taken again after registering: registering can write the selection into the project.
        project = m_store.project();
        for (Cue& stored : project.cues)
            if (stored.id == *id)
                change(stored);
        m_store.setProject(project);
        m_store.scheduleSave();
        return;
    }
}

void CueInspectorModel::setName(const QString& name)
{
    writeField(QStringLiteral("name"), [&](Cue& cue) { cue.name = name; });
}

void CueInspectorModel::setNotes(const QString& notes)
{
    writeField(QStringLiteral("notes"), [&](Cue& cue) { cue.notes = notes; });
}

void CueInspectorModel::setVolumeLocked(bool locked)
{
    writeField(QStringLiteral("volumeLock"), [&](Cue& cue) { cue.volumeLocked = locked; });
}

void CueInspectorModel::setColorHex(const QString& hex)
{
    m_store.updateSelectedCue(colorUndoKey, [&](Cue& cue) { cue.colorHex = hex; });
}

double CueInspectorModel::cueGainDBFS() const
{
    const std::optional<Cue> cue = selectedCue();
    return DecibelScale::cueGainDecibels(cue ? cue->volume : 1.0);
}

void CueInspectorModel::setCueGainDBFS(double decibels)
{
    if (!std::isfinite(decibels))
        return;
    const std::optional<Cue> cue = selectedCue();
    if (cue && cue->volumeLocked)
        return;
    const double volume = DecibelScale::cueVolume(decibels);
    m_store.updateSelectedCue(gainUndoKey, [&](Cue& selected) { selected.volume = volume; });
    if (const std::optional<QUuid> id = m_store.selectedCueID())
        m_player.updateCueGain(*id, volume, m_store.project().masterVolume);
}

QString CueInspectorModel::gainText() const
{
    return hasSelection() ? DecibelScale::formatted(cueGainDBFS()) : QString();
}

void CueInspectorModel::commitGainText(const QString& text)
{
    if (volumeLocked())
        return;
    if (const std::optional<double> typed = DecibelScale::parseTyped(text))
        setCueGainDBFS(DecibelScale::roundedCueGainDecibels(*typed));
}

QString CueInspectorModel::durationText() const
{
    const std::optional<Cue> cue = selectedCue();
    return cue ? TimecodeFormatter::string(cue->effectiveDuration(), false) : QStringLiteral(" ");
}

} // namespace quorvel::ui
