#include "TrimPreviewController.h"

#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "AudioFileReader.h"
#include "DecibelScale.h"
#include "TrimEdge.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

TrimPreviewController::TrimPreviewController(audio::AudioEngine& engine, PlaybackScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_scheduler(scheduler)
{
    m_opener.setMaxThreadCount(1);
}

TrimPreviewController::~TrimPreviewController()
{
    m_opener.waitForDone();
    cancelTasks();
    m_scheduler.cancel(m_retireTask);
    if (m_player)
        m_player->stop();
}

float TrimPreviewController::previewVolume(double cueGain, double masterGain)
{
    const double g = std::isfinite(cueGain) ? std::clamp(cueGain, 0.0, DecibelScale::maximumCueVolume) : 1.0;
    const double m = std::isfinite(masterGain) ? std::clamp(masterGain, 0.0, 1.0) : 1.0;
    return float(g * m);
}

void TrimPreviewController::setIsPlaying(bool value)
{
    if (m_isPlaying != value) {
        m_isPlaying = value;
        emit isPlayingChanged();
    }
}

void TrimPreviewController::setIsPaused(bool value)
{
    if (m_isPaused != value) {
        m_isPaused = value;
        emit isPausedChanged();
    }
}

void TrimPreviewController::setCurrentTime(double value)
{
    if (m_currentTime != value) {
        m_currentTime = value;
        emit currentTimeChanged();
    }
}

void TrimPreviewController::cancelTasks()
{
    m_scheduler.cancel(m_stopTask);
    m_scheduler.cancel(m_progressTask);
    m_stopTask = PlaybackScheduler::noTask;
    m_progressTask = PlaybackScheduler::noTask;
}

void TrimPreviewController::start(const QString& url, double startPosition, double trimEnd, double cueGain,
                                  double masterGain, const QString& outputDeviceUID)
{
    stop();
    m_pendingStart = std::make_unique<PendingStart>(
        PendingStart{++m_startCount, url, startPosition, trimEnd, cueGain, masterGain, outputDeviceUID});
    m_opener.start([this, number = m_startCount, url, startPosition] {
        auto opened = AudioFileReader::open(url);
        // Held by the queued call: a call dropped with this object frees the reader with it.
        auto reader = std::make_shared<std::unique_ptr<AudioFileReader>>(opened ? std::move(opened.value()) : nullptr);
        // Moved here to the frame the player will start from: a seek into a compressed file
        // decodes up to it (from the start of the file for some), which the player's decoder
        // would otherwise do while the main thread waits for its first blocks.
        if (*reader && !(*reader)->seek(startFrame(**reader, startPosition)))
            reader->reset();
        // Settled on the main thread. The destructor waits for this thread, and a call queued to a
        // destroyed object is dropped.
        QMetaObject::invokeMethod(
            this, [this, number, reader] { startOpened(number, std::move(*reader)); }, Qt::QueuedConnection);
    });
}

qint64 TrimPreviewController::startFrame(const AudioFileReader& reader, double seconds)
{
    // As the player counts a position in frames of the file.
    const double rate = reader.sampleRate();
    const qint64 length = reader.lengthInFrames();
    const double limited = std::isfinite(seconds) ? std::clamp(seconds, 0.0, double(length) / rate) : 0.0;
    return std::min<qint64>(std::llround(limited * rate), length);
}

void TrimPreviewController::dropPendingStart()
{
    m_pendingStart.reset();
}

void TrimPreviewController::startOpened(std::uint64_t number, std::unique_ptr<AudioFileReader> reader)
{
    if (!m_pendingStart || m_pendingStart->number != number)
        return;
    const PendingStart wanted = *m_pendingStart;
    m_pendingStart.reset();
    if (!reader)
        return;
    // The start and its fade-in reach the output in the same block.
    const audio::AudioEngine::CommandBatch batch(m_engine);
    std::unique_ptr<audio::AudioFilePlayer> player = audio::AudioFilePlayer::create(m_engine, wanted.url, std::move(reader));
    connect(player.get(), &audio::AudioFilePlayer::finishedPlaying, this,
            [this, notifying = player.get()](bool) { playerFinished(notifying); });
    (void)player->setCurrentDevice(wanted.outputDeviceUID.isEmpty() ? std::nullopt
                                                                     : std::optional<QString>(wanted.outputDeviceUID));
    player->setCurrentTime(wanted.startPosition);
    player->setVolume(0.0f);
    player->prepareToPlay();
    if (!player->play())
        return;

    m_cueGain = wanted.cueGain;
    m_masterGain = wanted.masterGain;
    TrimEdge::fadeIn(*player, previewVolume(m_cueGain, m_masterGain));
    m_player = std::move(player);
    setIsPlaying(true);
    setIsPaused(false);
    setCurrentTime(wanted.startPosition);
    startProgress(m_player.get());
    scheduleStop(m_player.get(), wanted.trimEnd);
}

void TrimPreviewController::startProgress(audio::AudioFilePlayer* player)
{
    m_scheduler.cancel(m_progressTask);
    QPointer<audio::AudioFilePlayer> watched(player);
    m_progressTask = m_scheduler.scheduleRepeating(progressInterval, [this, watched] {
        if (!watched || watched != m_player.get())
            return;
        setCurrentTime(watched->currentTime());
    });
}

void TrimPreviewController::scheduleStop(audio::AudioFilePlayer* player, double end)
{
    m_scheduler.cancel(m_stopTask);
    const double remaining = TrimEdge::armEnd(*player, end, true);
    QPointer<audio::AudioFilePlayer> watched(player);
    // The sound starts up to an output period after this call: stop once it has played to the end.
    const auto stillToPlay = [this, watched, end]() -> double {
        if (!watched || watched != m_player.get() || !watched->isPlaying() || watched->hasPlayedTo(end))
            return 0.0;
        return std::max(end - watched->currentTime(), PlaybackScheduler::soundRecheckInterval);
    };
    m_scheduler.scheduleWhenDone(m_stopTask, remaining, PlaybackScheduler::soundWaitLimit, stillToPlay, [this, watched] {
        if (watched && watched == m_player.get())
            stop();
    });
}

void TrimPreviewController::pause()
{
    // A preview not yet sounding has nothing to keep: pausing it is not starting it.
    dropPendingStart();
    if (!m_player || !m_isPlaying)
        return;
    cancelTasks();
    setCurrentTime(m_player->currentTime());
    m_player->pause();
    setIsPlaying(false);
    setIsPaused(true);
}

void TrimPreviewController::resume(double end)
{
    if (!m_player || !m_isPaused)
        return;
    if (!(end > m_player->currentTime()) || !m_player->play())
        return;
    setIsPaused(false);
    setIsPlaying(true);
    startProgress(m_player.get());
    scheduleStop(m_player.get(), end);
}

void TrimPreviewController::stop()
{
    dropPendingStart();
    cancelTasks();
    if (m_player) {
        setCurrentTime(m_player->currentTime());
        m_player->stop();
        m_player->disconnect(this);
        m_retiredPlayers.push_back(std::move(m_player));
        m_scheduler.cancel(m_retireTask);
        m_retireTask = m_scheduler.schedule(0, [this] {
            m_retireTask = PlaybackScheduler::noTask;
            m_retiredPlayers.clear();
        });
    }
    setIsPlaying(false);
    setIsPaused(false);
}

void TrimPreviewController::seek(double to, double end)
{
    if (!m_player || !(m_isPlaying || m_isPaused)) {
        // A start still opening its file begins where the operator moved to.
        if (m_pendingStart)
            m_pendingStart->startPosition = std::clamp(to, 0.0, std::max(end, 0.0));
        setCurrentTime(to);
        return;
    }
    const double position = std::min({std::max(to, 0.0), end, m_player->duration()});
    m_player->setCurrentTime(position);
    setCurrentTime(position);
    if (m_isPlaying)
        scheduleStop(m_player.get(), end);
}

void TrimPreviewController::applyVolume()
{
    if (m_player)
        m_player->setVolume(previewVolume(m_cueGain, m_masterGain));
}

void TrimPreviewController::setCueGain(double gain)
{
    if (m_pendingStart)
        m_pendingStart->cueGain = gain;
    m_cueGain = gain;
    applyVolume();
}

void TrimPreviewController::setMasterGain(double gain)
{
    if (m_pendingStart)
        m_pendingStart->masterGain = gain;
    m_masterGain = gain;
    applyVolume();
}

void TrimPreviewController::playerFinished(audio::AudioFilePlayer* player)
{
    if (player == m_player.get())
        stop();
}

} // namespace quorvel
