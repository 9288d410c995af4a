#pragma once

#include "AdjustableValue.h"
#include "Cue.h"
#include "FadeKind.h"
#include "KeyboardControlFeedback.h"
#include "KeyboardShortcutActionID.h"
#include "PlaybackCommand.h"
#include "PlaybackProject.h"
#include "PlaybackStatus.h"
#include "RepeatModeValue.h"
#include "StoreError.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

namespace quorvel {

class AudioPlaybackController;
class CueProjectStore;
class TrimPreviewController;

// Keeps the cue player in step with the open project, so that no window has to: an edit of the
// loaded cue's gain or the master gain reaches the sound at once (and the trim previews' sound);
// a loaded cue whose trim or file changed is loaded again while it does not sound; a loaded cue
// that left the project is unloaded while it does not sound. A project loaded (opened, created,
// undone or redone) has its fade times brought into range. It owns the show's adjustable values
// (the master volume, the three fade times, the repeat mode), which every control surface sets
// through it, and gives the player the repeat mode whenever it changes. It carries out the nine
// playback commands, and opening or creating a project resets the player first, as closing it
// or quitting resets it after. The player reads the project through it and the cue it moves on
// to by itself becomes the selection.
//
// Main thread only. The store and the player must outlive the session.
class PlaybackSession : public QObject, private PlaybackProject {
    Q_OBJECT

public:
    // What GO does now. While a cue sounds: start the selected cue when another one is selected,
    // else the cue after the one sounding. While nothing sounds: start (or resume) the selected
    // cue, or with no selection the next one (the first when nothing is loaded).
    enum class GoStep { startSelected, startNext };

    PlaybackSession(CueProjectStore& store, AudioPlaybackController& player, QObject* parent = nullptr);
    ~PlaybackSession() override;

    CueProjectStore& store() const { return m_store; }
    AudioPlaybackController& player() const { return m_player; }

    // The show's adjustable values. The master volume is the linear factor (0...1) the fader's
    // decibels stand for (see DecibelScale); fade times are seconds (0...20).
    AdjustableValue& masterLevel() { return m_masterLevel; }
    AdjustableValue& fadeDuration(FadeKind kind);
    RepeatModeValue& repeatMode() { return m_repeatMode; }

    // The nine playback commands, as the keys, menus and transport buttons give them.
    void perform(KeyboardShortcutActionID action);
    // Starts the selected cue, or resumes it when it is the loaded one.
    void playOrResumeSelected();
    // Stops and stands by on the first cue of the list (or resets the player when there is none).
    void stopAndCueFirst();
    // Stands by on the selected cue at its trim start, paused.
    void cueAndStop();
    // Selects the cue after the selected (or loaded) one, wrapping round, and plays or loads it.
    void advanceToNext(bool playImmediately);
    // Selects `cue` and starts it afresh (from a seek asked for it, else its trim start).
    void playCue(const Cue& cue);

    // Carries out a command of any kind; false when it cannot be carried out now: no project is
    // open, no cue has its number, a value is not a number or out of its range, or the command
    // has nothing to act on (nothing selected to play, nothing sounding to pause or fade out, no
    // paused cue to resume, no cue to crossfade into, a locked master). Panic is always carried
    // out. The nine actions behave as from the keys.
    bool carryOut(const PlaybackCommand& command);
    GoStep goStep() const;
    // The transport button that stands for `command` in the state of the moment, if any: an
    // action's own (the toggle lights pause while something plays), GO the button of its step.
    std::optional<KeyboardControlFeedback> feedback(const PlaybackCommand& command) const;

    // Deletes the selected cue unless it is the one sounding (the loaded one is unloaded first).
    void deleteSelectedCue();

    // Reset the player, then create or open the project in the store. The caller has asked the
    // operator before stopping a cue that sounds.
    StoreResult createNewProject(const QString& location);
    StoreResult openProject(const QString& packageLocation);
    // Close the project in the store (saving it, or first putting its audio back as saved) and,
    // once it is closed, reset the player.
    StoreResult closeProject();
    StoreResult discardChangesAndCloseProject();
    // Saves the project before the process ends and, once it is saved, resets the player.
    StoreResult saveProjectAndReset();

    // Brings the project's three fade times into 0...20 s, written without an undo step and only
    // when one was outside; done whenever a project is loaded.
    void normalizeFadeDurations();

    // A trim preview for cue `cueID`, whose gain follows that cue's and the master's edits while
    // it exists.
    std::unique_ptr<TrimPreviewController> makeTrimPreview(const QUuid& cueID);

private:
    void preopenSelectedCue();
    // PlaybackProject
    std::optional<Cue> cue(const QUuid& id) const override;
    QString audioPath(const Cue& cue) const override;
    double masterVolume() const override;
    std::optional<QUuid> activePlaylistID() const override;
    QList<Cue> activePlaylistCues() const override;

    void prepareCue(const Cue& cue, PlaybackStatus status);
    // The commands beyond the nine actions (PlaybackSessionCommands.cpp).
    bool go();
    void panic();
    bool stepSelection(int step);
    // Cue `number` of the playlist shown, from 1.
    std::optional<Cue> cueNumbered(int number) const;
    bool setMasterLevel(std::optional<double> decibels, bool relative);
    // Acts on the store's notice of a change: a load, an edit of the loaded cue or of a
    // previewed cue's gain, the loaded cue leaving the project.
    void followProject(const ProjectChangeNotice& change);
    // The master level's new value to the sound of the player and of the trim previews.
    void followMasterLevel();
    // A project loaded: its repeat mode into the player, its fade times into range.
    void followLoadedProject();
    void followCueGainsInTrimPreviews(const ProjectChangeNotice& change);

    CueProjectStore& m_store;
    AudioPlaybackController& m_player;
    AdjustableValue m_masterLevel;
    AdjustableValue m_fadeInDuration;
    AdjustableValue m_crossfadeDuration;
    AdjustableValue m_fadeOutDuration;
    RepeatModeValue m_repeatMode;
    struct TrimPreview {
        QPointer<TrimPreviewController> preview;
        QUuid cueID;
    };
    QList<TrimPreview> m_trimPreviews;
};

} // namespace quorvel
