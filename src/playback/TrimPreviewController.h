#pragma once

#include "PlaybackScheduler.h"
#include "TrimEdge.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvel {

class AudioFileReader;

namespace audio {
class AudioEngine;
class AudioFilePlayer;
} // namespace audio

// The trim editor's own small player: plays a cue's file from a preview position up to the trim
// end, publishes its position about 20 times a second, ends with a 5 ms fade at the trim end and
// follows gain changes while it plays. Main thread only; its waits run on the scheduler. The file
// is opened and moved to the start position on a worker thread of its own (opening probes the
// container; a seek into a compressed file decodes up to the position), so a start returns at
// once and the preview sounds once the file is ready; a newer start, a stop or a pause in between
// drops that start.
class TrimPreviewController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)

public:
    static constexpr double edgeFadeDuration = TrimEdge::fadeDuration;
    static constexpr double progressInterval = 0.05;

    TrimPreviewController(audio::AudioEngine& engine, PlaybackScheduler& scheduler, QObject* parent = nullptr);
    // Waits for an open under way.
    ~TrimPreviewController() override;

    bool isPlaying() const { return m_isPlaying; }
    bool isPaused() const { return m_isPaused; }
    double currentTime() const { return m_currentTime; }
    double cueGain() const { return m_cueGain; }
    double masterGain() const { return m_masterGain; }
    // A start is waiting for its file to open.
    bool isStarting() const { return m_pendingStart != nullptr; }

    // Starts a preview of `url` at `startPosition` up to `trimEnd` once the file is open; an
    // unreadable file or a player that will not start gives up silently. An empty device uid
    // means the default device.
    void start(const QString& url, double startPosition, double trimEnd, double cueGain, double masterGain,
               const QString& outputDeviceUID);
    void pause();
    void resume(double end);
    void stop();
    void seek(double to, double end);
    void setCueGain(double gain);
    void setMasterGain(double gain);

    // The volume for a cue and master gain: non-finite counts as unity, each limited to its range.
    static float previewVolume(double cueGain, double masterGain);

signals:
    void isPlayingChanged();
    void isPausedChanged();
    void currentTimeChanged();

private:
    struct PendingStart {
        std::uint64_t number = 0;
        QString url;
        double startPosition = 0;
        double trimEnd = 0;
        double cueGain = 1.0;
        double masterGain = 1.0;
        QString outputDeviceUID;
    };

    // The frame a player starts from at `seconds` of the reader's file.
    static qint64 startFrame(const AudioFileReader& reader, double seconds);
    void startOpened(std::uint64_t number, std::unique_ptr<AudioFileReader> reader);
    void dropPendingStart();
    void startProgress(audio::AudioFilePlayer* player);
    void scheduleStop(audio::AudioFilePlayer* player, double end);
    void cancelTasks();
    void applyVolume();
    void playerFinished(audio::AudioFilePlayer* player);
    void setIsPlaying(bool value);
    void setIsPaused(bool value);
    void setCurrentTime(double value);

    audio::AudioEngine& m_engine;
    PlaybackScheduler& m_scheduler;
    std::unique_ptr<audio::AudioFilePlayer> m_player;
    // Stopped players wait here for the next scheduler turn: the one being stopped may be the one
    // whose notification is running. They never outlive the controller.
    std::vector<std::unique_ptr<audio::AudioFilePlayer>> m_retiredPlayers;
    PlaybackScheduler::TaskId m_retireTask = PlaybackScheduler::noTask;
    PlaybackScheduler::TaskId m_stopTask = PlaybackScheduler::noTask;
    PlaybackScheduler::TaskId m_progressTask = PlaybackScheduler::noTask;
    bool m_isPlaying = false;
    bool m_isPaused = false;
    double m_currentTime = 0;
    double m_cueGain = 1.0;
    double m_masterGain = 1.0;
    std::unique_ptr<PendingStart> m_pendingStart;
    std::uint64_t m_startCount = 0;
    // Declared last: destroyed first, waiting for an open under way while the rest still exists.
    QThreadPool m_opener;
};

} // namespace quorvel
