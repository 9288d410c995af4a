#include "PlaybackSession.h"

#include "AudioPlaybackController.h"
#include "CueProjectStore.h"

#include <algorithm>

namespace quorvel {

namespace {

double capped(double duration)
{
    return std::min(duration, PlaybackSession::longestFadeDuration);
}

// What the player reads when it loads a cue: a change here needs the cue loaded again.
bool soundSourceDiffers(const Cue& before, const Cue& after)
{
    return before.fileName != after.fileName || before.duration != after.duration
        || before.trimStart != after.trimStart || before.trimEnd != after.trimEnd;
}

} // namespace

PlaybackSession::PlaybackSession(CueProjectStore& store, AudioPlaybackController& player, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_player(player)
    , m_seenMasterVolume(store.project().masterVolume)
{
    m_player.setProject(this);
    rememberLoadedCue();
    connect(&m_store, &CueProjectStore::projectChanged, this, &PlaybackSession::followProject);
    connect(&m_player, &AudioPlaybackController::currentCueIDChanged, this, &PlaybackSession::rememberLoadedCue);
    connect(&m_player, &AudioPlaybackController::movedOnToCue, this,
            [this](const QUuid& cueID) { m_store.setSelectedCueID(cueID); });
    // The selected cue is what GO starts: its file is opened ahead.
    connect(&m_store, &CueProjectStore::selectedCueIDChanged, this, &PlaybackSession::preopenSelectedCue);
    preopenSelectedCue();
}

void PlaybackSession::preopenSelectedCue()
{
    if (const std::optional<Cue> selected = m_store.selectedCue())
        m_player.preopen(*selected);
}

PlaybackSession::~PlaybackSession()
{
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

void PlaybackSession::rememberLoadedCue()
{
    m_seenCueID = m_player.currentCueID();
    m_seenCue = m_seenCueID ? m_store.cue(*m_seenCueID) : std::nullopt;
}

void PlaybackSession::followProject()
{
    const double master = m_store.project().masterVolume;
    const bool masterMoved = master != m_seenMasterVolume;
    m_seenMasterVolume = master;
    const std::optional<Cue> before = m_seenCue;
    rememberLoadedCue();
    const std::optional<QUuid> loadedID = m_seenCueID;
    const std::optional<Cue>& loaded = m_seenCue;

    if (loadedID && !loaded) {
        // The loaded cue left the project (deleted, or undone away): its file may be set aside
        // next. A cue that sounds plays on to its end.
        if (!m_player.isPlaying())
            m_player.reset();
        return;
    }
    if (loaded && before) {
        if (soundSourceDiffers(*before, *loaded) && !m_player.isPlaying()) {
            prepareCue(*loaded, PlaybackStatus::stopped);
            return;
        }
        if (masterMoved || loaded->volume != before->volume)
            m_player.updateCueGain(*loadedID, loaded->volume, master);
        return;
    }
    if (masterMoved)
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
        if (const std::optional<Cue> selected = m_store.selectedCue())
            m_player.removePendingSeek(selected->id);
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
        m_player.fadePlay(m_store.selectedCue(), capped(m_store.project().fadeInDuration));
        return;
    case KeyboardShortcutActionID::crossfade:
        m_player.crossfadeToNext(capped(m_store.project().crossfadeDuration));
        return;
    case KeyboardShortcutActionID::fadeStop:
        m_player.fadeStop(capped(m_store.project().fadeOutDuration));
        return;
    }
}

void PlaybackSession::playOrResumeSelected()
{
    m_player.playOrResume(m_store.selectedCue());
}

void PlaybackSession::stopAndCueFirst()
{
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
    if (m_player.currentCueID() == selected->id)
        m_player.rewind(PlaybackStatus::paused);
    else
        prepareCue(*selected, PlaybackStatus::paused);
}

void PlaybackSession::advanceToNext(bool playImmediately)
{
    const QList<Cue> cues = m_store.project().cues;
    if (cues.isEmpty())
        return;
    const std::optional<QUuid> reference = m_store.selectedCueID() ? m_store.selectedCueID() : m_player.currentCueID();
    qsizetype next = 0;
    if (reference) {
        const auto found = std::find_if(cues.cbegin(), cues.cend(), [&](const Cue& cue) { return cue.id == *reference; });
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

void PlaybackSession::playCue(const Cue& cue)
{
    m_store.setSelectedCueID(cue.id);
    m_player.play(cue);
}

void PlaybackSession::deleteSelectedCue()
{
    const std::optional<QUuid> selected = m_store.selectedCueID();
    if (!selected || (selected == m_player.currentCueID() && m_player.isPlaying()))
        return;
    // Unloading the cue follows from the deletion (followProject).
    m_store.deleteSelectedCue();
}

StoreResult PlaybackSession::createNewProject(const QString& location)
{
    m_player.reset();
    return m_store.createNewProject(location);
}

StoreResult PlaybackSession::openProject(const QString& packageLocation)
{
    m_player.reset();
    return m_store.openProject(packageLocation);
}

StoreResult PlaybackSession::closeProject()
{
    StoreResult closed = m_store.closeProject();
    if (closed)
        m_player.reset();
    return closed;
}

StoreResult PlaybackSession::discardChangesAndCloseProject()
{
    StoreResult closed = m_store.discardChangesAndCloseProject();
    if (closed)
        m_player.reset();
    return closed;
}

} // namespace quorvel
