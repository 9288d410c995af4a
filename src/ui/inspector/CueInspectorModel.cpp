/*
 * Presents the store's selected cue as display values and turns edits into store updates. The
 * getters read the store afresh on every call; the one copy kept here, m_shownCue, is used to
 * decide whether a store signal really changed the selected cue. Setters do not emit
 * selectedCueChanged themselves: it comes from the constructor's handler, when the store signals.
 */
#include "CueInspectorModel.h"

#include "CueProjectStore.h"
#include "DecibelScale.h"
#include "TimecodeFormatter.h"

#include <cmath>

namespace quorvel::ui {

CueInspectorModel::CueInspectorModel(CueProjectStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_shownCue(store.selectedCue())
{
    const auto follow = [this] {
        // Both store signals land here. A project change that leaves the selected cue equal is
        // dropped, and if two signals report one change, the second finds equal cues and emits
        // nothing.
        std::optional<Cue> cue = m_store.selectedCue();
        if (cue == m_shownCue)
            return;
        // Stored before the emit, so a slot that makes the store signal again is compared with the
        // new cue.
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

void CueInspectorModel::setName(const QString& name)
{
    m_store.updateSelectedCue(QStringLiteral("name"), [&](Cue& cue) { cue.name = name; });
}

void CueInspectorModel::setNotes(const QString& notes)
{
    m_store.updateSelectedCue(QStringLiteral("notes"), [&](Cue& cue) { cue.notes = notes; });
}

void CueInspectorModel::setVolumeLocked(bool locked)
{
    m_store.updateSelectedCue(QStringLiteral("volumeLock"), [&](Cue& cue) { cue.volumeLocked = locked; });
}

void CueInspectorModel::setColorHex(const QString& hex)
{
    m_store.updateSelectedCue(colorUndoKey, [&](Cue& cue) { cue.colorHex = hex; });
}

double CueInspectorModel::cueGainDBFS() const
{
    const std::optional<Cue> cue = selectedCue();
    // Without a cue, the volume 1.0 stands in, which is unity gain and so 0 dB.
    return DecibelScale::cueGainDecibels(cue ? cue->volume : 1.0);
}

void CueInspectorModel::setCueGainDBFS(double decibels)
{
    // NaN and infinity are stopped before they can be converted and stored in the cue.
    if (!std::isfinite(decibels))
        return;
    const std::optional<Cue> cue = selectedCue();
    if (cue && cue->volumeLocked)
        return;
    const double volume = DecibelScale::cueVolume(decibels);
    // The playback session brings the new gain to the loaded cue.
    m_store.updateSelectedCue(gainUndoKey, [&](Cue& selected) { selected.volume = volume; });
}

QString CueInspectorModel::gainText() const
{
    return hasSelection() ? DecibelScale::formatted(cueGainDBFS()) : QString();
}

void CueInspectorModel::commitGainText(const QString& text)
{
    if (volumeLocked())
        return;
    // Rounding belongs to typed text alone; a value passed straight to setCueGainDBFS is not
    // rounded here.
    if (const std::optional<double> typed = DecibelScale::parseTyped(text))
        setCueGainDBFS(DecibelScale::roundedCueGainDecibels(*typed));
}

QString CueInspectorModel::durationText() const
{
    const std::optional<Cue> cue = selectedCue();
    return cue ? TimecodeFormatter::string(cue->effectiveDuration(), false) : QStringLiteral(" ");
}

} // namespace quorvel::ui
