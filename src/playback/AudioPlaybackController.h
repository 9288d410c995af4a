#pragma once

#include "AudioOutputDevice.h"
#include "AudioOutputState.h"
#include "Cue.h"
#include "DecibelScale.h"
#include "FadeTasks.h"
#include "LoadedCuePlayer.h"
#include "MeterLevels.h"
#include "OutputDeviceSelection.h"
#include "PlaybackScheduler.h"
#include "PlaybackStatus.h"
#include "PositionTimer.h"
#include "PreopenedAudioFiles.h"
#include "RepeatMode.h"
#include "RetiredPlayers.h"
#include "TrimEdge.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class OutputDeviceHardware;
class PlaybackProject;
class TrimPreviewController;

namespace audio {
class AudioEngine;
class AudioFilePlayer;
} // namespace audio

// The one cue player of the process. It plays one cue at a time through one player object (a
// second, outgoing one fades out beside it during a crossfade), keeps the cue inside its trim
// window, repeats or advances at the end of a cue, fades, crossfades, applies the cue and master
// gains, meters the sound and routes it to the chosen output device. Failures never go back to
// callers: they are published as errorTitle/errorMessage for the window's alert.
//
// Every wait (trim end, fade-out, crossfade, the 0.1 s position timer) is a task on the
// scheduler; a newer command cancels the older task, and each task checks, when it runs, that the
// player object it was started for is still the current one. Volume ramps are the player object's
// own, rendered sample by sample, and so is the cut at a trim end (armed in the player object), so
// the sound never depends on when a task runs. A task sleeps for the transition's length and then
// acts only once the player object reports the sound there (the output takes a command up to a
// period after it is given), sleeping a little more when it is not yet: a fade-out or crossfade
// is never cut before it reaches silence, and a repeat never cuts a cue's last frames.
//
// It reads the project only through a PlaybackProject (the playback session's) and never writes
// to it: where it moves on to another cue by itself it says so with movedOnToCue.
//
// Its parts: the loaded cue (player object, trim window, gains, the wait for the trim end), the
// fade and crossfade waits, the position timer and the retired player objects; it decides what
// happens and publishes the state.
//
// Main thread only. The engine, scheduler and device hardware must outlive the controller.
class AudioPlaybackController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(quorvel::PlaybackStatus playbackStatus READ playbackStatus NOTIFY playbackStatusChanged)
    Q_PROPERTY(std::optional<QUuid> currentCueID READ currentCueID NOTIFY currentCueIDChanged)
    Q_PROPERTY(std::optional<QUuid> playbackPlaylistID READ playbackPlaylistID NOTIFY playbackPlaylistIDChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QHash<QUuid, double> pendingSeekProgress READ pendingSeekProgress NOTIFY pendingSeekProgressChanged)
    Q_PROPERTY(quorvel::MeterLevels meterLevels READ meterLevels NOTIFY meterLevelsChanged)
    Q_PROPERTY(QList<quorvel::AudioOutputDevice> outputDevices READ outputDevices NOTIFY outputDevicesChanged)
    Q_PROPERTY(QString selectedOutputDeviceUID READ selectedOutputDeviceUID NOTIFY selectedOutputDeviceUIDChanged)
    Q_PROPERTY(quorvel::RepeatMode repeatMode READ repeatMode WRITE setRepeatMode NOTIFY repeatModeChanged)
    Q_PROPERTY(std::optional<QString> errorTitle READ errorTitle NOTIFY errorTitleChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool meterUpdatesEnabled READ meterUpdatesEnabled WRITE setMeterUpdatesEnabled)

public:
    // The largest cue gain, +30 dB.
    static constexpr double maximumCueVolume = DecibelScale::maximumCueVolume;
    static constexpr double timerInterval = PositionTimer::interval;
    // The fade that ends a trimmed cue at its trim end and starts it again after a repeat.
    static constexpr double trimEdgeFade = TrimEdge::fadeDuration;

    AudioPlaybackController(audio::AudioEngine& engine, PlaybackScheduler& scheduler, OutputDeviceHardware& devices,
                            QObject* parent = nullptr);
    ~AudioPlaybackController() override;

    bool isPlaying() const { return m_isPlaying; }
    PlaybackStatus playbackStatus() const { return m_playbackStatus; }
    std::optional<QUuid> currentCueID() const { return m_currentCueID; }
    std::optional<QUuid> playbackPlaylistID() const { return m_playbackPlaylistID; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    QHash<QUuid, double> pendingSeekProgress() const { return m_pendingSeekProgress; }
    MeterLevels meterLevels() const { return m_meterLevels; }
    QList<AudioOutputDevice> outputDevices() const { return m_outputs.devices(); }
    QString selectedOutputDeviceUID() const { return m_outputs.selectedUID(); }
    RepeatMode repeatMode() const { return m_repeatMode; }
    void setRepeatMode(RepeatMode mode);
    std::optional<QString> errorTitle() const { return m_errorTitle; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    // The window clears both once the operator has seen the alert.
    void clearError();
    bool meterUpdatesEnabled() const { return m_meterUpdatesEnabled; }
    void setMeterUpdatesEnabled(bool enabled) { m_meterUpdatesEnabled = enabled; }

    // currentTime / duration within 0…1; 0 for an empty window.
    double progress() const;
    // For the loaded cue its progress, for another cue its pending start position, else 0.
    double waveformProgress(const QUuid& cueID) const;

    // The project the cue commands read (files, master gain, the playlist shown). Without one
    // they do nothing. The owner clears it before the project goes.
    void setProject(const PlaybackProject* project) { m_project = project; }

    // Transport.
    void prepare(const Cue& cue, PlaybackStatus preparedStatus);
    void playOrResume(const std::optional<Cue>& cue);
    void togglePlayback(const std::optional<Cue>& cue);
    // Starts `cue` afresh (from a seek asked for it, else its trim start), in the playlist shown.
    void play(const Cue& cue);
    void pause();
    void resume();
    void stopHoldingPosition(PlaybackStatus preparedStatus);
    void rewind(PlaybackStatus preparedStatus);
    void reset();
    void seekFromWaveform(const QUuid& cueID, double progress);
    // Forgets a seek requested for a cue that is not loaded (the commands that cue a cue to its start).
    void removePendingSeek(const QUuid& cueID);

    // Fades and crossfade.
    void fadePlay(const std::optional<Cue>& cue, double duration);
    void fadeStop(double duration);
    // Opens the cue's file ahead, off this thread, so that a start of it does not wait for that.
    void preopen(const Cue& cue);
    void crossfadeToNext(double duration);
    bool canCrossfade() const;

    // Gains and meters.
    void updateCueGain(const QUuid& cueID, double cueVolume, double masterVolume);
    void updateMasterGain(double masterVolume);
    // Position, then meters when enabled; what the timer runs.
    void updateState();

    // A preview player for the trim editor, sounding through this player's engine on its scheduler.
    std::unique_ptr<TrimPreviewController> makeTrimPreview();
    // Stops every preview made here that still exists (a panic silences them too).
    void stopTrimPreviews();

    // Output devices.
    void refreshOutputDevices();
    // Makes the device the system default and this player's output. The server is asked on a
    // worker thread: the choice (or the error) follows on the main thread, then
    // outputDeviceSelectionFinished.
    void selectOutputDevice(const QString& uid);
    bool isSelectingOutputDevice() const { return m_outputs.isPicking(); }
    // What the operator is told about the sound output (no output, server lost, device missing,
    // dropouts), following this player's engine.
    AudioOutputState& outputState() { return m_outputState; }
    const AudioOutputState& outputState() const { return m_outputState; }

signals:
    void isPlayingChanged();
    void playbackStatusChanged();
    void currentCueIDChanged();
    void playbackPlaylistIDChanged();
    void currentTimeChanged();
    void durationChanged();
    void pendingSeekProgressChanged();
    void meterLevelsChanged();
    void outputDevicesChanged();
    void selectedOutputDeviceUIDChanged();
    void outputDeviceSelectionFinished();
    void repeatModeChanged();
    void errorTitleChanged();
    void errorMessageChanged();
    // The player moved on by itself (repeat-all, crossfade) to this cue of the playlist shown.
    void movedOnToCue(const QUuid& cueID);

private:
    using PlayerPointer = std::unique_ptr<audio::AudioFilePlayer>;

    // Setters that publish on change.
    void setIsPlaying(bool value);
    void setPlaybackStatus(PlaybackStatus value);
    void setCurrentCueID(const std::optional<QUuid>& value);
    void setPlaybackPlaylistID(const std::optional<QUuid>& value);
    void setCurrentTime(double value);
    void setDuration(double value);
    void setMeterLevels(const MeterLevels& value);
    void setError(const QString& title, const QString& message);
    void setPlayingState(PlaybackStatus status);

    // Starts `cue` from its pending seek or trim start; `initialVolume` replaces its gain at the
    // start (a fade-in then ramps up from it). A start by a command takes the playlist shown as
    // the one to move on in; a move on by itself keeps it.
    void startCue(const Cue& cue, std::optional<double> initialVolume, bool capturesPlaylist);
    void capturePlaybackContext();
    PlayerPointer createPlayer(const QString& url);
    // The cue a crossfade from the playing cue would bring in: its file is opened ahead.
    void preopenNextCrossfadeCue();
    // A cue at (or within the closing fade of) its window's end starts again from its trim start.
    void returnToTrimStartIfAtEnd();
    void applyOutputDeviceToActivePlayers();

    void updatePlaybackTime();
    void updateMeterLevels();
    void scheduleTrimBoundary();
    // Cancels the wait for the trim end and lets go of what was armed to follow.
    void cancelTrimBoundary();
    // Arms what the repeat mode plays after the loaded cue (the cue again, or the next cue of the
    // playlist) to start in the output on the frame where the loaded cue's sound ends, or lets go
    // of it when nothing follows. The published state still changes when the end is handled.
    void armSeam();
    void dropSeam();
    // The follower's volume at its start, from the gains now.
    void applyFollowerVolume();
    // The cue repeat-all moves on to after the loaded one, if it does.
    std::optional<Cue> nextCueForRepeatAll() const;
    // The next cue takes over from its follower, which sounds already: the published state of a start.
    void adoptFollowerAsNextCue(const Cue& cue, PlayerPointer follower);
    void handlePlaybackBoundary();
    void audioPlayerDidFinishPlaying(audio::AudioFilePlayer* player, bool successfully);

    audio::AudioEngine& m_engine;
    PlaybackScheduler& m_scheduler;
    OutputDeviceSelection m_outputs;
    AudioOutputState m_outputState;

    bool m_isPlaying = false;
    PlaybackStatus m_playbackStatus = PlaybackStatus::stopped;
    std::optional<QUuid> m_currentCueID;
    std::optional<QUuid> m_playbackPlaylistID;
    double m_currentTime = 0;
    double m_duration = 0;
    QHash<QUuid, double> m_pendingSeekProgress;
    MeterLevels m_meterLevels;
    RepeatMode m_repeatMode = RepeatMode::off;
    std::optional<QString> m_errorTitle;
    std::optional<QString> m_errorMessage;

    // Files opened ahead for the next starts (createPlayer takes them).
    PreopenedAudioFiles m_preopened;
    // In this order: each part may use those above it, and each cancels its own tasks.
    RetiredPlayers m_retired;
    LoadedCuePlayer m_loaded;
    FadeTasks m_fades;
    PositionTimer m_timer;
    const PlaybackProject* m_project = nullptr;
    // Set by every cue command since the last reset: only then does repeat-all move on.
    bool m_followsPlaylist = false;
    QList<Cue> m_activePlaylistCues;
    bool m_meterUpdatesEnabled = true;
    QList<QPointer<TrimPreviewController>> m_trimPreviews;
};

} // namespace quorvel
