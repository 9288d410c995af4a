// The nine playback commands against a real store and the cue player rendered offline on virtual
// time. Each cue's file is a constant level, so the rendered sound tells which cue is sounding.
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "CuePlaybackActionPerformer.h"
#include "CueProjectStore.h"
#include "KeyboardControlFeedback.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"
#include "NoOutputDevices.h"
#include "PlaybackCommandState.h"
#include "Uuid.h"
#include "VirtualPlaybackScheduler.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace quorvel;
using namespace quorvel::audio;
using Action = KeyboardShortcutActionID;

namespace {

constexpr int kRate = 48000;

Cue makeCue(const QString& fileName, double duration)
{
    return Cue(makeRandomUuid(), fileName, fileName, duration, QString(), Cue::defaultColorHex, 1.0, false,
               Cue::defaultOutputChannels, 0);
}

} // namespace

class PlaybackCommandsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_support;
    std::unique_ptr<OfflineBackend> m_backend;
    std::unique_ptr<AudioEngine> m_engine;
    std::unique_ptr<VirtualPlaybackScheduler> m_scheduler;
    NoOutputDevices m_devices;
    std::unique_ptr<CueProjectStore> m_store;
    std::unique_ptr<AudioPlaybackController> m_player;
    QList<Cue> m_cues;

    QString audioFolder() const { return m_support.filePath(CueProjectStore::supportFolderName + "/Audio"); }

    void perform(Action action) { CuePlaybackActionPerformer::perform(action, *m_store, *m_player); }

    void select(int index) { m_store->setSelectedCueID(m_cues.at(index).id); }

    // Advances virtual time; the level of the last frame rendered on the left channel.
    float levelAfter(double seconds)
    {
        m_scheduler->advance(seconds);
        OfflineOutputStream* stream = m_backend->stream(std::nullopt);
        if (!stream)
            return 0.0f;
        const std::vector<float> samples = stream->takeRenderedSamples();
        return samples.size() >= 2 ? samples[samples.size() - 2] : 0.0f;
    }

    QUuid cueID(int index) const { return m_cues.at(index).id; }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(audioFolder()));
        // Cue n sounds at a level of (n + 1) / 10 for 4 s.
        for (int n = 0; n < 3; ++n) {
            const float level = float(n + 1) / 10.0f;
            const QString file = QStringLiteral("cue%1.wav").arg(n + 1);
            QVERIFY(fixtures::writeFloatWave(audioFolder() + "/" + file, kRate, 2, 4 * kRate,
                                             [level](std::int64_t, int) { return level; }));
            m_cues.append(makeCue(file, 4.0));
        }
        QVERIFY(fixtures::writeFloatWave(audioFolder() + "/long.wav", kRate, 2, 25 * kRate,
                                         [](std::int64_t, int) { return 0.5f; }));
    }

    void init()
    {
        m_backend = std::make_unique<OfflineBackend>();
        m_engine = std::make_unique<AudioEngine>(*m_backend, kRate, 480);
        m_scheduler = std::make_unique<VirtualPlaybackScheduler>(*m_engine, *m_backend);
        m_store = std::make_unique<CueProjectStore>(m_support.path());
        m_player = std::make_unique<AudioPlaybackController>(*m_engine, *m_scheduler, m_devices);
        m_store->setProject(CueProject::makeNew(QStringLiteral("P"), m_cues));
    }

    void cleanup()
    {
        m_player.reset();
        m_store.reset();
        m_scheduler.reset();
        m_engine.reset();
        m_backend.reset();
    }

    void stopWithNoCuesResetsThePlayer()
    {
        select(0);
        perform(Action::togglePlayback);
        QVERIFY(m_player->isPlaying());
        m_store->setProject(CueProject::makeNew(QStringLiteral("Empty")));
        perform(Action::stop);
        QVERIFY(!m_player->currentCueID());
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QCOMPARE(levelAfter(0.1), 0.0f);
    }

    void stopStandsByOnTheFirstCue()
    {
        select(2);
        perform(Action::togglePlayback);
        QCOMPARE(levelAfter(0.5), 0.3f);
        perform(Action::stop);
        QCOMPARE(m_store->selectedCueID(), std::optional<QUuid>(cueID(0)));
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(cueID(0)));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(levelAfter(0.2), 0.0f);
        // The next toggle starts the first cue.
        perform(Action::togglePlayback);
        QCOMPARE(levelAfter(0.5), 0.1f);
    }

    void cueAndStopRewindsTheLoadedCueOrLoadsTheSelectedOne()
    {
        select(1);
        perform(Action::togglePlayback);
        QCOMPARE(levelAfter(1.0), 0.2f);
        perform(Action::cueAndStop);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        QCOMPARE(m_player->currentTime(), 0.0);
        QCOMPARE(levelAfter(0.2), 0.0f);

        select(2);
        perform(Action::cueAndStop);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(cueID(2)));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        perform(Action::togglePlayback);
        QCOMPARE(levelAfter(0.5), 0.3f);
    }

    void nextCueAndPlayWrapsRound_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expected");
        QTest::newRow("after the last comes the first") << 2 << 0;
        QTest::newRow("from the first") << 0 << 1;
        QTest::newRow("no selection and nothing loaded") << -1 << 0;
    }

    void nextCueAndPlayWrapsRound()
    {
        QFETCH(int, selected);
        QFETCH(int, expected);
        if (selected >= 0)
            select(selected);
        else
            m_store->setSelectedCueID(std::nullopt);
        perform(Action::nextCueAndPlay);
        QCOMPARE(m_store->selectedCueID(), std::optional<QUuid>(cueID(expected)));
        QVERIFY(m_player->isPlaying());
        QCOMPARE(levelAfter(0.5), float(expected + 1) / 10.0f);
    }

    void nextCueAndStopLoadsTheNextCuePaused()
    {
        select(0);
        perform(Action::togglePlayback);
        QCOMPARE(levelAfter(0.5), 0.1f);
        perform(Action::nextCueAndStop);
        QCOMPARE(m_store->selectedCueID(), std::optional<QUuid>(cueID(1)));
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(cueID(1)));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        QCOMPARE(levelAfter(0.2), 0.0f);
    }

    void cueAndPlayWithoutSelectionOnlyRewinds()
    {
        select(1);
        perform(Action::togglePlayback);
        QCOMPARE(levelAfter(1.0), 0.2f);
        m_store->setSelectedCueID(std::nullopt);
        perform(Action::cueAndPlay);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QCOMPARE(m_player->currentTime(), 0.0);
        QCOMPARE(levelAfter(0.2), 0.0f);

        // With a selection it plays that cue from its start.
        select(2);
        perform(Action::cueAndPlay);
        QVERIFY(m_player->isPlaying());
        QCOMPARE(levelAfter(0.5), 0.3f);
    }

    void fadeLengthsAreCappedAtTwentySeconds()
    {
        CueProject project = CueProject::makeNew(QStringLiteral("Long"), {makeCue(QStringLiteral("long.wav"), 25.0)});
        project.fadeInDuration = 35;
        m_store->setProject(project);
        m_store->setSelectedCueID(project.cues.first().id);
        perform(Action::fadePlay);
        QVERIFY(m_player->isPlaying());
        QVERIFY(std::abs(levelAfter(10.0) - 0.25f) < 0.002f);
        QVERIFY(std::abs(levelAfter(10.0) - 0.5f) < 0.0001f);
    }

    void commandStateFollowsThePlayer()
    {
        PlaybackCommandState state(*m_player);
        QVERIFY(!state.isPlaying());
        QVERIFY(!state.canCrossfade());
        select(0);
        perform(Action::togglePlayback);
        QVERIFY(state.isPlaying());
        QVERIFY(state.canCrossfade());
        perform(Action::togglePlayback);
        QVERIFY(!state.isPlaying());
    }

    void keyboardFeedbackNamesTheButton_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<KeyboardControlFeedback>("expected");
        QTest::newRow("toggle while stopped") << Action::togglePlayback << false << KeyboardControlFeedback::play;
        QTest::newRow("toggle while playing") << Action::togglePlayback << true << KeyboardControlFeedback::pause;
        QTest::newRow("stop") << Action::stop << true << KeyboardControlFeedback::stop;
        QTest::newRow("next and stop") << Action::nextCueAndStop << false << KeyboardControlFeedback::nextCueAndStop;
        QTest::newRow("fade stop") << Action::fadeStop << true << KeyboardControlFeedback::fadeStop;
    }

    void keyboardFeedbackNamesTheButton()
    {
        QFETCH(Action, action);
        QFETCH(bool, playing);
        QFETCH(KeyboardControlFeedback, expected);
        QCOMPARE(keyboardControlFeedback(action, playing), expected);
    }
};

QTEST_GUILESS_MAIN(PlaybackCommandsTest)
#include "tst_playback_commands.moc"
