// Every transport command answers at once whatever state the cue was left in: the player is driven
// through the real-time path (a null output paced like a sound card, the decoder threads, the
// position timers) and the rendered blocks show when the sound began.
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "NoOutputDevices.h"
#include "PlaybackSession.h"
#include "RecordingBackend.h"
#include "TimerPlaybackScheduler.h"
#include "Uuid.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace quorvel;
using namespace quorvel::audio;
using Action = KeyboardShortcutActionID;

namespace {

constexpr int kRate = 48000;
constexpr float kLevel = 0.5f;
// Far below the decoder's give-up time (a second), far above a period and a decoder's first
// chunk, so that a loaded machine does not fail it.
constexpr double kAnswerBoundSeconds = 0.25;

// How the cue was left before the command.
enum class LeftState { endedAtTrimEnd, paused, fadedOut, atFileEnd, afterSeek, afterRepeat, stoodBy };

} // namespace

Q_DECLARE_METATYPE(LeftState)
Q_DECLARE_METATYPE(Action)

class TransportResponseTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_support;
    std::unique_ptr<RecordingBackend> m_backend;
    std::unique_ptr<AudioEngine> m_engine;
    std::unique_ptr<TimerPlaybackScheduler> m_scheduler;
    NoOutputDevices m_devices;
    std::unique_ptr<CueProjectStore> m_store;
    std::unique_ptr<AudioPlaybackController> m_player;
    std::unique_ptr<PlaybackSession> m_session;
    QList<Cue> m_cues;

    QString audioFolder() const { return m_support.filePath(CueProjectStore::supportFolderName + "/Audio"); }

    void perform(Action action) { m_session->perform(action); }

    bool waitForStatus(PlaybackStatus status)
    {
        return QTest::qWaitFor([&] { return m_player->playbackStatus() == status; }, 5000);
    }

    // Plays the selected cue and brings it into `state`, silent.
    void leaveIn(LeftState state)
    {
        perform(Action::togglePlayback);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        switch (state) {
        case LeftState::endedAtTrimEnd:
            // Halted at its trim end, the cue's player runs on silently; the next toggle pauses it.
            QVERIFY(waitForStatus(PlaybackStatus::stopped));
            perform(Action::togglePlayback);
            QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
            break;
        case LeftState::paused:
            QTest::qWait(200);
            perform(Action::togglePlayback);
            QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
            break;
        case LeftState::fadedOut:
            QTest::qWait(100);
            perform(Action::fadeStop);
            QVERIFY(QTest::qWaitFor([&] { return m_player->playbackStatus() != PlaybackStatus::playing; }, 5000));
            break;
        case LeftState::atFileEnd:
            m_store->setSelectedCueID(m_cues.at(1).id);
            perform(Action::togglePlayback);
            QVERIFY(waitForStatus(PlaybackStatus::stopped));
            break;
        case LeftState::afterSeek:
            QTest::qWait(100);
            perform(Action::togglePlayback);
            m_player->seekFromWaveform(m_cues.at(0).id, 0.5);
            break;
        case LeftState::afterRepeat:
            m_player->setRepeatMode(RepeatMode::one);
            // Past the window's end and into the second round.
            QTest::qWait(700);
            perform(Action::togglePlayback);
            QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
            m_player->setRepeatMode(RepeatMode::off);
            break;
        case LeftState::stoodBy:
            QTest::qWait(100);
            perform(Action::cueAndStop);
            QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
            break;
        }
    }

    // The first frame of sound after the recording restarted, or -1 within `frames`.
    std::int64_t firstSoundingFrame(std::int64_t frames) const
    {
        const BlockRecorder& recorder = m_backend->recorder();
        for (std::int64_t frame = 0; frame < std::min(frames, recorder.recordedFrames()); ++frame)
            if (std::fabs(recorder.sample(frame, 0)) > 1e-4f)
                return frame;
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(audioFolder()));
        // A 3 s file played through its window 0.5–1.0 s, and a 0.5 s file played whole.
        QVERIFY(fixtures::writeFloatWave(audioFolder() + "/long.wav", kRate, 2, 3 * kRate,
                                         [](std::int64_t, int) { return kLevel; }));
        QVERIFY(fixtures::writeFloatWave(audioFolder() + "/short.wav", kRate, 2, kRate / 2,
                                         [](std::int64_t, int) { return kLevel; }));
        m_cues = {Cue(makeRandomUuid(), "long", "long.wav", 3.0, QString(), Cue::defaultColorHex, 1.0, false,
                      Cue::defaultOutputChannels, 0.5, 1.0),
                  Cue(makeRandomUuid(), "short", "short.wav", 0.5, QString(), Cue::defaultColorHex, 1.0, false,
                      Cue::defaultOutputChannels, 0)};
    }

    void init()
    {
        m_backend = std::make_unique<RecordingBackend>(5.0);
        m_engine = std::make_unique<AudioEngine>(*m_backend, kRate);
        m_scheduler = std::make_unique<TimerPlaybackScheduler>();
        m_store = std::make_unique<CueProjectStore>(m_support.path());
        m_player = std::make_unique<AudioPlaybackController>(*m_engine, *m_scheduler, m_devices);
        m_session = std::make_unique<PlaybackSession>(*m_store, *m_player);
        CueProject project = CueProject::makeNew(QStringLiteral("P"), m_cues);
        project.fadeOutDuration = 0.1;
        project.fadeInDuration = 0.1;
        m_store->correctProject([&project](CueProject& edited) { edited = project; });
        m_store->setSelectedCueID(m_cues.at(0).id);
    }

    void cleanup()
    {
        m_session.reset();
        m_player.reset();
        m_store.reset();
        m_scheduler.reset();
        m_engine.reset();
        m_backend.reset();
    }

    void commandSoundsAtOnce_data()
    {
        QTest::addColumn<LeftState>("state");
        QTest::addColumn<Action>("command");
        const std::pair<const char*, LeftState> states[] = {
            {"ended at trim end", LeftState::endedAtTrimEnd}, {"paused", LeftState::paused},
            {"faded out", LeftState::fadedOut},               {"at file end", LeftState::atFileEnd},
            {"after a seek", LeftState::afterSeek},           {"after repeat", LeftState::afterRepeat},
            {"stood by", LeftState::stoodBy}};
        const std::pair<const char*, Action> commands[] = {{"toggle", Action::togglePlayback},
                                                           {"cue and play", Action::cueAndPlay},
                                                           {"next and play", Action::nextCueAndPlay},
                                                           {"fade play", Action::fadePlay}};
        for (const auto& [stateName, state] : states)
            for (const auto& [commandName, command] : commands)
                QTest::addRow("%s, %s", stateName, commandName) << state << command;
    }

    void commandSoundsAtOnce()
    {
        QFETCH(LeftState, state);
        QFETCH(Action, command);
        leaveIn(state);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(50);  // the last of the old sound has left the output
        m_backend->recorder().restart();
        perform(command);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        const auto bound = std::int64_t(kAnswerBoundSeconds * kRate);
        QVERIFY(QTest::qWaitFor([&] { return m_backend->recorder().recordedFrames() >= bound; }, 10000));
        const std::int64_t first = firstSoundingFrame(bound);
        QVERIFY2(first >= 0, "no sound within the bound after the command");
    }

    // A repeating trimmed cue starts its next round as its window ends, with no hole between.
    void repeatStartsTheNextRoundAtOnce()
    {
        m_player->setRepeatMode(RepeatMode::one);
        m_backend->recorder().restart();
        perform(Action::togglePlayback);
        const auto span = std::int64_t(1.4 * kRate);  // the first round (0.5 s) and well into the next
        QVERIFY(QTest::qWaitFor([&] { return m_backend->recorder().recordedFrames() >= span; }, 10000));
        const std::int64_t first = firstSoundingFrame(span);
        QVERIFY(first >= 0);
        std::int64_t silentRun = 0;
        std::int64_t longestSilence = 0;
        for (std::int64_t frame = first; frame < span; ++frame) {
            silentRun = std::fabs(m_backend->recorder().sample(frame, 0)) > 1e-4f ? 0 : silentRun + 1;
            longestSilence = std::max(longestSilence, silentRun);
        }
        QVERIFY2(longestSilence < std::int64_t(kAnswerBoundSeconds * kRate),
                 qPrintable(QStringLiteral("a hole of %1 ms between rounds").arg(longestSilence * 1000 / kRate)));
    }
};

QTEST_MAIN(TransportResponseTest)
#include "tst_transport_response.moc"
