/*
 * Ties the project store to the player: changes in the store reach the player as gains, prepared
 * cues and the repeat mode, and the player reads cues, paths and the master volume back through
 * this object. Construction connects the signals first and then applies the state of a project
 * that is already open. Stopping to the first cue and advancing select a cue before handing it to
 * the player, while a cue the player moves on to by itself is selected when it reports the move.
 */
#include "PlaybackSession.h"

#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "FadeDuration.h"
#include "RepeatMode.h"
#include "TrimPreviewController.h"

#include <algorithm>

namespace quorvel {

namespace {

using Value = ProjectChangeNotice::Value;
using CueField = ProjectChangeNotice::CueField;

// The three fades share one range, 0 to FadeDuration::longest, and differ in the fields, undo key
// and change values given here.
AdjustableValue::Definition fadeDefinition(double CueProject::*field, bool ProjectWorkspaceState::*lock,
                                           const QString& undoKey, Value changedValue, Value changedLock)
{
    return {field, lock, 0.0, FadeDuration::longest, undoKey, changedValue, changedLock};
}

} // namespace

PlaybackSession::PlaybackSession(CueProjectStore& store, AudioPlaybackController& player, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_player(player)
    , m_masterLevel(store, {&CueProject::masterVolume, &ProjectWorkspaceState::masterLocked, 0.0, 1.0,
                            QStringLiteral("project.masterVolume"), Value::masterVolume, Value::masterLocked})
    , m_fadeInDuration(store, fadeDefinition(&CueProject::fadeInDuration, &ProjectWorkspaceState::fadeInLocked,
                                             QStringLiteral("project.fadeInDuration"), Value::fadeInDuration,
                                             Value::fadeInLocked))
    , m_crossfadeDuration(store, fadeDefinition(&CueProject::crossfadeDuration, &ProjectWorkspaceState::crossfadeLocked,
                                                QStringLiteral("project.crossfadeDuration"), Value::crossfadeDuration,
                                                Value::crossfadeLocked))
    , m_fadeOutDuration(store, fadeDefinition(&CueProject::fadeOutDuration, &ProjectWorkspaceState::fadeOutLocked,
                                              QStringLiteral("project.fadeOutDuration"), Value::fadeOutDuration,
                                              Value::fadeOutLocked))
    , m_repeatMode(store)
{
    // From here on the player holds a pointer to this object, which the destructor takes back.
    m_player.setProject(this);
    connect(&m_store, &CueProjectStore::projectChangedIn, this, &PlaybackSession::followProject);
    connect(&m_masterLevel, &AdjustableValue::valueChanged, this, &PlaybackSession::followMasterLevel);
    // Keeps the selection on the cue the player moved on to by itself, as in repeat-all or a
    // crossfade. If that changes the selection, the connection below preopens the cue.
    connect(&m_player, &AudioPlaybackController::movedOnToCue, this,
            [this](const QUuid& cueID) { m_store.setSelectedCueID(cueID); });
    // The selected cue is what GO starts: its file is opened ahead.
    connect(&m_store, &CueProjectStore::selectedCueIDChanged, this, &PlaybackSession::preopenSelectedCue);
    connect(&m_repeatMode, &RepeatModeValue::modeChanged, this,
            [this] { m_player.setRepeatMode(m_repeatMode.mode()); });
    // A project opened before the session was made is followed as one loaded now.
    followLoadedProject();
    preopenSelectedCue();
}

void PlaybackSession::followLoadedProject()
{
    // Set directly, since modeChanged was not connected yet when a project open before this
    // session was loaded.
    m_player.setRepeatMode(m_repeatMode.mode());
    normalizeFadeDurations();
}

AdjustableValue& PlaybackSession::fadeDuration(FadeKind kind)
{
    switch (kind) {
    case FadeKind::fadeIn:
        return m_fadeInDuration;
    case FadeKind::crossfade:
        return m_crossfadeDuration;
    case FadeKind::fadeOut:
        // Leaves the switch for the shared return, so every path out of the function gives a
        // reference.
        break;
    }
    return m_fadeOutDuration;
}

// Brings the durations of a loaded project into the range of their controls. All three go into one
// correction, and a project already in range is not touched.
void PlaybackSession::normalizeFadeDurations()
{
    const CueProject& current = m_store.project();
    const double fadeIn = m_fadeInDuration.clamped(current.fadeInDuration);
    const double crossfade = m_crossfadeDuration.clamped(current.crossfadeDuration);
    const double fadeOut = m_fadeOutDuration.clamped(current.fadeOutDuration);
    if (fadeIn == current.fadeInDuration && crossfade == current.crossfadeDuration && fadeOut == current.fadeOutDuration)
        return;
    m_store.correctProject([=](CueProject& project) {
        project.fadeInDuration = fadeIn;
        project.crossfadeDuration = crossfade;
        project.fadeOutDuration = fadeOut;
    });
}

std::unique_ptr<TrimPreviewController> PlaybackSession::makeTrimPreview(const QUuid& cueID)
{
    std::unique_ptr<TrimPreviewController> preview = m_player.makeTrimPreview();
    // The caller owns the preview and may destroy it at any time; the list only watches it.
    // Entries of destroyed previews are dropped whenever a new one is made, so they do not pile
    // up.
    m_trimPreviews.removeIf([](const TrimPreview& entry) { return entry.preview.isNull(); });
    m_trimPreviews.append({preview.get(), cueID});
    return preview;
}

// Passes a cue's new volume to the trim previews open on it. They are matched by their own cue,
// which need not be the one loaded in the player.
void PlaybackSession::followCueGainsInTrimPreviews(const ProjectChangeNotice& change)
{
    for (const TrimPreview& entry : std::as_const(m_trimPreviews)) {
        if (!entry.preview || !change.fieldsOf(entry.cueID).testFlag(CueField::gain))
            continue;
        if (const std::optional<Cue> previewed = m_store.cue(entry.cueID))
            entry.preview->setCueGain(previewed->volume);
    }
}

void PlaybackSession::preopenSelectedCue()
{
    if (const std::optional<Cue> selected = m_store.selectedCue())
        m_player.preopen(*selected);
}

PlaybackSession::~PlaybackSession()
{
    // The player must still exist here, and must not read the project through this object once it
    // is gone.
    m_player.setProject(nullptr);
}

std::optional<Cue> PlaybackSession::cue(const QUuid& id) const
{
    return m_store.cue(id);
}

QString PlaybackSession::audioPath(const Cue& cue) const
{
    return m_store.audioPath(cue);
}

double PlaybackSession::masterVolume() const
{
    return m_store.project().masterVolume;
}

std::optional<QUuid> PlaybackSession::activePlaylistID() const
{
    return m_store.project().activePlaylistID;
}

QList<Cue> PlaybackSession::activePlaylistCues() const
{
    return m_store.project().cues;
}

void PlaybackSession::followProject(const ProjectChangeNotice& change)
{
    // A load replaces the whole project, so the checks for single cues below do not apply to it.
    if (change.touches(ProjectChangeNotice::Part::load)) {
        followLoadedProject();
        return;
    }
    // Comes before the checks on the loaded cue, which return early when the player has none; a
    // preview needs its gain even then.
    followCueGainsInTrimPreviews(change);
    const std::optional<QUuid> loadedID = m_player.currentCueID();
    if (!loadedID)
        return;
    const std::optional<Cue> loaded = m_store.cue(*loadedID);
    if (!loaded) {
        // The loaded cue left the project (deleted, or undone away): its file may be set aside
        // next. A cue that sounds plays on to its end.
        if (!m_player.isPlaying())
            m_player.reset();
        return;
    }
    const ProjectChangeNotice::CueFields fields = change.fieldsOf(*loadedID);
    // A changed sound is prepared again only while nothing plays, and a paused cue becomes stopped
    // by it. A playing cue keeps its sound and goes on to the gain check.
    if (fields.testFlag(CueField::sound) && !m_player.isPlaying()) {
        prepareCue(*loaded, PlaybackStatus::stopped);
        return;
    }
    if (fields.testFlag(CueField::gain))
        m_player.updateCueGain(*loadedID, loaded->volume, m_masterLevel.storedValue());
}

void PlaybackSession::followMasterLevel()
{
    const double master = m_masterLevel.storedValue();
    // The master level applies to every open preview, whichever cue it shows.
    for (const TrimPreview& entry : std::as_const(m_trimPreviews))
        if (entry.preview)
            entry.preview->setMasterGain(master);
    const std::optional<QUuid> loadedID = m_player.currentCueID();
    const std::optional<Cue> loaded = loadedID ? m_store.cue(*loadedID) : std::nullopt;
    // A cue deleted while it sounds plays on without an entry in the store. There is then no cue
    // volume to pass, and only the master gain is updated.
    if (loaded)
        m_player.updateCueGain(*loadedID, loaded->volume, master);
    else
        m_player.updateMasterGain(master);
}

void PlaybackSession::prepareCue(const Cue& cue, PlaybackStatus status)
{
    m_player.prepare(cue, status);
}

void PlaybackSession::perform(KeyboardShortcutActionID action)
{
    switch (action) {
    case KeyboardShortcutActionID::togglePlayback:
        m_player.togglePlayback(m_store.selectedCue());
        return;
    case KeyboardShortcutActionID::stop:
        stopAndCueFirst();
        return;
    case KeyboardShortcutActionID::cueAndStop:
        cueAndStop();
        return;
    case KeyboardShortcutActionID::cueAndPlay:
        // Drops a seek still pending for the cue, so that it does not carry over into this start.
        if (const std::optional<Cue> selected = m_store.selectedCue())
            m_player.removePendingSeek(selected->id);
        // Rewound to stopped first, so that the call below starts a paused cue from its beginning
        // instead of resuming it.
        m_player.rewind(PlaybackStatus::stopped);
        m_player.playOrResume(m_store.selectedCue());
        return;
    case KeyboardShortcutActionID::nextCueAndPlay:
        advanceToNext(true);
        return;
    case KeyboardShortcutActionID::nextCueAndStop:
        advanceToNext(false);
        return;
    case KeyboardShortcutActionID::fadePlay:
        m_player.fadePlay(m_store.selectedCue(), m_fadeInDuration.value());
        return;
    case KeyboardShortcutActionID::crossfade:
        // Takes no cue: the player finds the next one through activePlaylistCues() and reports it
        // with movedOnToCue.
        m_player.crossfadeToNext(m_crossfadeDuration.value());
        return;
    case KeyboardShortcutActionID::fadeStop:
        m_player.fadeStop(m_fadeOutDuration.value());
        return;
    }
}

void PlaybackSession::playOrResumeSelected()
{
    m_player.playOrResume(m_store.selectedCue());
}

void PlaybackSession::stopAndCueFirst()
{
    // With an empty playlist there is no first cue to prepare, so the player is only unloaded.
    if (m_store.project().cues.isEmpty()) {
        m_player.reset();
        return;
    }
    const Cue first = m_store.project().cues.first();
    m_store.setSelectedCueID(first.id);
    m_player.removePendingSeek(first.id);
    prepareCue(first, PlaybackStatus::stopped);
}

void PlaybackSession::cueAndStop()
{
    const std::optional<Cue> selected = m_store.selectedCue();
    if (!selected)
        return;
    m_player.removePendingSeek(selected->id);
    // A cue already loaded is rewound, another one is prepared; either way it ends paused at its
    // start. With nothing loaded the comparison is false and the cue is prepared.
    if (m_player.currentCueID() == selected->id)
        m_player.rewind(PlaybackStatus::paused);
    else
        prepareCue(*selected, PlaybackStatus::paused);
}

void PlaybackSession::advanceToNext(bool playImmediately)
{
    // A copy, so the list stays as it was while the selection changes below.
    const QList<Cue> cues = m_store.project().cues;
    if (cues.isEmpty())
        return;
    // The selection takes precedence over the loaded cue. With neither, or with a reference that
    // is not in this playlist, `next` stays 0 and the first cue is taken.
    const std::optional<QUuid> reference = m_store.selectedCueID() ? m_store.selectedCueID() : m_player.currentCueID();
    qsizetype next = 0;
    if (reference) {
        const auto found = std::find_if(cues.cbegin(), cues.cend(), [&](const Cue& cue) { return cue.id == *reference; });
        // Wraps at the end: of three cues, index 1 leads to 2, and index 2 to (2 + 1) % 3 = 0. A
        // single cue leads to itself.
        if (found != cues.cend())
            next = ((found - cues.cbegin()) + 1) % cues.size();
    }
    const Cue cue = cues.at(next);
    m_store.setSelectedCueID(cue.id);
    m_player.removePendingSeek(cue.id);
    if (playImmediately)
        m_player.playOrResume(cue);
    else
        prepareCue(cue, PlaybackStatus::paused);
}

// Unlike advanceToNext, it leaves a pending seek of the cue in place and calls play, not
// playOrResume.
void PlaybackSession::playCue(const Cue& cue)
{
    m_store.setSelectedCueID(cue.id);
    m_player.play(cue);
}

void PlaybackSession::deleteSelectedCue()
{
    const std::optional<QUuid> selected = m_store.selectedCueID();
    // The cue that is sounding cannot be deleted from here; one that is loaded but paused or
    // stopped can.
    if (!selected || (selected == m_player.currentCueID() && m_player.isPlaying()))
        return;
    // Unloading the cue follows from the deletion (followProject).
    m_store.deleteSelectedCue();
}

StoreResult PlaybackSession::createNewProject(const QString& location)
{
    // Unloaded before the store switches projects, so the player does not hold a cue of the old
    // one meanwhile. It stays unloaded if the store then fails.
    m_player.reset();
    return m_store.createNewProject(location);
}

StoreResult PlaybackSession::openProject(const QString& packageLocation)
{
    // Same order as in createNewProject: the player is empty whether or not the project opens.
    m_player.reset();
    return m_store.openProject(packageLocation);
}

StoreResult PlaybackSession::closeProject()
{
    StoreResult closed = m_store.closeProject();
    // Reset only once the project has closed; after a failure it stays open and the player keeps
    // its cue.
    if (closed)
        m_player.reset();
    return closed;
}

StoreResult PlaybackSession::saveProjectAndReset()
{
    StoreResult saved = m_store.save();
    // A failed save leaves the player as it was, even in the middle of a cue.
    if (saved)
        m_player.reset();
    return saved;
}

StoreResult PlaybackSession::discardChangesAndCloseProject()
{
    StoreResult closed = m_store.discardChangesAndCloseProject();
    // As in closeProject, a failure leaves playback alone and goes back to the caller.
    if (closed)
        m_player.reset();
    return closed;
}

} // namespace quorvel
