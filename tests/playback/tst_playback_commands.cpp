// The playback session against a real store and the cue player rendered offline on virtual time:
// the nine playback commands, and edits of the project reaching the player with no window. Each
// cue's file is a constant level, so the rendered sound tells which cue is sounding and how loud.
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "KeyboardControlFeedback.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"
#include "NoOutputDevices.h"
#include "PlaybackCommandState.h"
#include "PlaybackSession.h"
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

// Waves and engine share this rate, and it doubles as the frames in a second: 4 * kRate frames are
// a 4 s file.
constexpr int kRate = 48000;

// The duration is taken on trust, not read from the file, so it has to match the length of the
// wave written. Each call draws a new id; tests compare cues by it, never by name. Gain starts at
// 1.0, so a cue sounds at the level in its file.
Cue makeCue(const QString& fileName, double duration)
{
    return Cue(makeRandomUuid(), fileName, fileName, duration, QString(), Cue::defaultColorHex, 1.0, false,
               Cue::defaultOutputChannels, 0);
}

} // namespace

class PlaybackCommandsTest : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run: the waves are written into it once, and the store of each
    // test is made on it.
    QTemporaryDir m_support;
    // Each of these is handed references to ones declared above it, so the order of declaration
    // matters: members are destroyed from the last up, and nothing outlives what it refers to.
    std::unique_ptr<OfflineBackend> m_backend;
    std::unique_ptr<AudioEngine> m_engine;
    std::unique_ptr<VirtualPlaybackScheduler> m_scheduler;
    NoOutputDevices m_devices;
    std::unique_ptr<CueProjectStore> m_store;
    std::unique_ptr<AudioPlaybackController> m_player;
    std::unique_ptr<PlaybackSession> m_session;
    // Filled once and left alone by edits of the project, so an index keeps its cue, id and level
    // even after cues were deleted from the store.
    QList<Cue> m_cues;

    QString audioFolder() const { return m_support.filePath(CueProjectStore::supportFolderName + "/Audio"); }

    void perform(Action action) { m_session->perform(action); }

    // No project is open: the change is no undo step.
    void use(const CueProject& project)
    {
        // The project is replaced whole in a single edit, so old cues leave and new ones arrive in
        // the same change.
        m_store->editProject(std::nullopt, [&project](CueProject& edited) { edited = project; });
    }

    // The index must be within m_cues; a row that means no selection clears it in the store
    // instead.
    void select(int index) { m_store->setSelectedCueID(m_cues.at(index).id); }

    // Advances virtual time; the level of the last frame rendered on the left channel.
    float levelAfter(double seconds)
    {
        // Time adds up over the calls of a test: levelAfter(1.0) followed by levelAfter(0.2) reads
        // the sound at 1.2 s.
        m_scheduler->advance(seconds);
        OfflineOutputStream* stream = m_backend->stream(std::nullopt);
        // Without a stream nothing can have sounded, so this counts as silence and not as a
        // failure.
        if (!stream)
            return 0.0f;
        const std::vector<float> samples = stream->takeRenderedSamples();
        // Samples are interleaved left, right, so the last left one is second from the end: of 960
        // samples, index 958. The size check also keeps the unsigned subtraction from wrapping on
        // an empty block.
        return samples.size() >= 2 ? samples[samples.size() - 2] : 0.0f;
    }

    QUuid cueID(int index) const { return m_cues.at(index).id; }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(audioFolder()));
        // Cue n sounds at a level of (n + 1) / 10 for 4 s.
        for (int n = 0; n < 3; ++n) {
            // Gives 0.1, 0.2 and 0.3, far enough apart that a level names its cue.
            const float level = float(n + 1) / 10.0f;
            const QString file = QStringLiteral("cue%1.wav").arg(n + 1);
            QVERIFY(fixtures::writeFloatWave(audioFolder() + "/" + file, kRate, 2, 4 * kRate,
                                             [level](std::int64_t, int) { return level; }));
            m_cues.append(makeCue(file, 4.0));
        }
        // Five seconds longer than the fade cap of 20 s, so the file cannot end before a capped
        // fade is complete.
        QVERIFY(fixtures::writeFloatWave(audioFolder() + "/long.wav", kRate, 2, 25 * kRate,
                                         [](std::int64_t, int) { return 0.5f; }));
    }

    // Runs before every test and every data row, so no player state carries over from one to the
    // next.
    void init()
    {
        m_backend = std::make_unique<OfflineBackend>();
        m_engine = std::make_unique<AudioEngine>(*m_backend, kRate, 480);
        m_scheduler = std::make_unique<VirtualPlaybackScheduler>(*m_engine, *m_backend);
        m_store = std::make_unique<CueProjectStore>(m_support.path());
        m_player = std::make_unique<AudioPlaybackController>(*m_engine, *m_scheduler, m_devices);
        m_session = std::make_unique<PlaybackSession>(*m_store, *m_player);
        // The session is already joined to store and player here, so even the first project
        // arrives as an edit.
        use(CueProject::makeNew(QStringLiteral("P"), m_cues));
    }

    // Users go before what they use. Without this, the next init would replace the backend first,
    // while the old engine still held a reference to it.
    void cleanup()
    {
        m_session.reset();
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
        // The project loses its cues while one is sounding, so stop finds no first cue to stand by
        // on and has to leave the player empty.
        use(CueProject::makeNew(QStringLiteral("Empty")));
        perform(Action::stop);
        QVERIFY(!m_player->currentCueID());
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        // QCOMPARE of floats is relative, so against zero it accepts nothing but an exact zero: a
        // faint remainder would fail.
        QCOMPARE(levelAfter(0.1), 0.0f);
    }

    void stopStandsByOnTheFirstCue()
    {
        select(2);
        perform(Action::togglePlayback);
        QCOMPARE(levelAfter(0.5), 0.3f);
        perform(Action::stop);
        // Stop moves the selection as well as the player, from the third cue back to the first.
        // The status is stopped, where cueAndStop leaves a cue paused.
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
        // Selected and loaded cue are the same here, so the command only takes it back from 1.0 s
        // to 0 and holds it there.
        perform(Action::cueAndStop);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        QCOMPARE(m_player->currentTime(), 0.0);
        QCOMPARE(levelAfter(0.2), 0.0f);

        // Now the selection differs from the loaded cue, and the command has to load the selected
        // one. The toggle below proves by its level of 0.3 that the right file was loaded.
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
        // -1 stands for no selection, since a column of int cannot hold an empty optional.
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
        // Takes away the cue to play while the old one is still loaded: the command then rewinds
        // and ends stopped, not paused and not playing.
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
        // Asks for 35 s. Capped at 20 s, the ramp to 0.5 stands at 0.25 after 10 s; uncapped it
        // would be at about 0.14, and at about 0.29 when the second reading expects the full
        // level.
        project.fadeInDuration = 35;
        use(project);
        // This cue is not in m_cues, so select() cannot reach it.
        m_store->setSelectedCueID(project.cues.first().id);
        perform(Action::fadePlay);
        QVERIFY(m_player->isPlaying());
        // The ramp climbs 0.025 a second, so the tolerance of 0.002 allows for 0.08 s of offset.
        // The second reading is on the level part and can be held tighter.
        QVERIFY(std::abs(levelAfter(10.0) - 0.25f) < 0.002f);
        QVERIFY(std::abs(levelAfter(10.0) - 0.5f) < 0.0001f);
    }

    void commandStateFollowsThePlayer()
    {
        // Made once, before anything plays, and never refreshed by the test: it has to pick up
        // each change from the player itself.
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

    void gainEditsReachTheSound_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<float>("expected");
        // Halving either gain takes 0.1 to 0.05; halving that of a cue not loaded must leave 0.1
        // alone.
        QTest::newRow("the loaded cue's gain") << "cue" << 0.05f;
        QTest::newRow("the master gain") << "master" << 0.05f;
        QTest::newRow("another cue's gain") << "other" << 0.1f;
    }

    void gainEditsReachTheSound()
    {
        QFETCH(QString, edited);
        QFETCH(float, expected);
        select(0);
        perform(Action::togglePlayback);
        QCOMPARE(levelAfter(0.3), 0.1f);
        const auto halve = [](Cue& cue) { cue.volume = 0.5; };
        // Each branch takes another way into the store: the selected cue, the whole project, or a
        // cue by its id. All have to reach the player without restarting the sound.
        if (edited == "cue")
            m_store->updateSelectedCue(QStringLiteral("gain"), halve);
        else if (edited == "master")
            m_store->editProject(QStringLiteral("master"), [](CueProject& project) { project.masterVolume = 0.5; });
        else
            m_store->updateCue(cueID(1), QStringLiteral("gain"), halve);
        QVERIFY(std::abs(levelAfter(0.2) - expected) < 1e-6f);
        QVERIFY(m_player->isPlaying());
    }

    void soundEditsReloadAStandingCue_data()
    {
        QTest::addColumn<bool>("sounding");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<double>("duration");
        QTest::addColumn<float>("level");
        QTest::newRow("file, standing") << false << "file" << 4.0 << 0.3f;
        // The trim from 1.0 to 3.0 leaves 2.0 s. The level is the same all through the file, so in
        // the trim rows the duration is what shows a reload.
        QTest::newRow("trim, standing") << false << "trim" << 2.0 << 0.1f;
        // A cue that sounds plays on as it was started.
        QTest::newRow("file, sounding") << true << "file" << 4.0 << 0.1f;
        QTest::newRow("trim, sounding") << true << "trim" << 4.0 << 0.1f;
    }

    void soundEditsReloadAStandingCue()
    {
        QFETCH(bool, sounding);
        QFETCH(QString, edited);
        QFETCH(double, duration);
        QFETCH(float, level);
        select(0);
        // A toggle leaves the first cue sounding; cueAndStop leaves it loaded but silent, which is
        // the standing case.
        perform(sounding ? Action::togglePlayback : Action::cueAndStop);
        m_store->updateCue(cueID(0), std::nullopt, [&](Cue& cue) {
            if (edited == "file")
                cue.fileName = QStringLiteral("cue3.wav");
            else {
                cue.trimStart = 1.0;
                cue.trimEnd = 3.0;
            }
        });
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(cueID(0)));
        QCOMPARE(m_player->duration(), duration);
        // A standing cue was paused before the edit; the reload turns that into stopped, while the
        // cue and its id stay loaded.
        QCOMPARE(m_player->playbackStatus(), sounding ? PlaybackStatus::playing : PlaybackStatus::stopped);
        if (!sounding)
            perform(Action::togglePlayback);
        QCOMPARE(levelAfter(0.3), level);
    }

    void deletingTheLoadedCueUnloadsIt()
    {
        select(0);
        perform(Action::cueAndStop);
        m_session->deleteSelectedCue();
        QCOMPARE(m_store->project().cues.size(), 2);
        QCOMPARE(m_player->currentCueID(), std::nullopt);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);

        // The cue that sounds is not deleted; another one is, and the sound goes on.
        select(1);
        perform(Action::togglePlayback);
        // Refused because the selected cue is the one sounding: the count stays at 2.
        m_session->deleteSelectedCue();
        QCOMPARE(m_store->project().cues.size(), 2);
        select(2);
        m_session->deleteSelectedCue();
        QCOMPARE(m_store->project().cues.size(), 1);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(cueID(1)));
        QCOMPARE(levelAfter(0.3), 0.2f);

        // A standing cue that leaves the project by any edit is unloaded too.
        perform(Action::cueAndStop);
        use(CueProject::makeNew(QStringLiteral("Empty")));
        QCOMPARE(m_player->currentCueID(), std::nullopt);
        QCOMPARE(levelAfter(0.1), 0.0f);
    }

    void newProjectResetsThePlayer_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("create") << false;
        QTest::newRow("open") << true;
    }

    void newProjectResetsThePlayer()
    {
        QFETCH(bool, opens);
        QTemporaryDir packages;
        const QString package = packages.filePath(QStringLiteral("Next.qvp"));
        if (opens) {
            // A second store with a support folder of its own makes the package and is gone before
            // the session opens it.
            CueProjectStore creator(packages.filePath(QStringLiteral("Support")));
            QVERIFY(creator.createNewProject(package));
        }
        select(1);
        perform(Action::togglePlayback);
        // The third cue is not the one loaded, so this seek stays pending and the second cue
        // sounds on. It gives the reset something to clear, checked below by
        // pendingSeekProgress().
        m_player->seekFromWaveform(cueID(2), 0.5);
        QCOMPARE(levelAfter(0.3), 0.2f);
        QVERIFY(opens ? m_session->openProject(package) : m_session->createNewProject(package));
        QVERIFY(m_store->isProjectOpen());
        QCOMPARE(m_player->currentCueID(), std::nullopt);
        QVERIFY(m_player->pendingSeekProgress().isEmpty());
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(levelAfter(0.1), 0.0f);
    }

    // With no window at all, a show opened gives the player its repeat mode, a change of the
    // mode is an undo step of the show, and undo and redo bring the mode back to the player.
    void repeatModeFollowsTheShowWithoutAWindow()
    {
        QTemporaryDir packages;
        const QString package = packages.filePath(QStringLiteral("Repeats.qvp"));
        {
            CueProjectStore creator(packages.filePath(QStringLiteral("Support")));
            QVERIFY(creator.createNewProject(package));
            creator.editProject(std::nullopt, [](CueProject& project) { project.repeatMode = QStringLiteral("all"); });
            // The mode has to be on disk before this store goes, as the session reads the package
            // afresh.
            QVERIFY(creator.save());
        }
        // The player starts at off, so the mode seen after opening can only have come from the
        // show.
        QCOMPARE(m_player->repeatMode(), RepeatMode::off);
        QVERIFY(m_session->openProject(package));
        QCOMPARE(m_player->repeatMode(), RepeatMode::all);
        // Handing the mode to the player on opening must not itself count as a change of the show.
        QVERIFY(!m_store->canUndo());

        QVERIFY(m_session->repeatMode().set(RepeatMode::one));
        QCOMPARE(m_player->repeatMode(), RepeatMode::one);
        QCOMPARE(m_store->project().repeatMode, QStringLiteral("one"));
        QVERIFY(m_store->canUndo());
        QVERIFY(m_store->undoLastChange());
        QCOMPARE(m_store->project().repeatMode, QStringLiteral("all"));
        QCOMPARE(m_player->repeatMode(), RepeatMode::all);
        // Copying the undone mode into the player recorded nothing: the redo is still there.
        QVERIFY(m_store->canRedo());
        QVERIFY(m_store->redoLastChange());
        QCOMPARE(m_player->repeatMode(), RepeatMode::one);
    }

    // A cue the player moves on to by itself in the playlist shown becomes the selection.
    void repeatAllSelectsTheNextCue()
    {
        m_player->setRepeatMode(RepeatMode::all);
        select(2);
        perform(Action::togglePlayback);
        // The third cue lasts 4 s, so 4.2 s is 0.2 s into the first one: 0.1 is heard where no
        // repeat would give silence.
        QCOMPARE(levelAfter(4.2), 0.1f);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(cueID(0)));
        QCOMPARE(m_store->selectedCueID(), std::optional<QUuid>(cueID(0)));
    }

    void keyboardFeedbackNamesTheButton_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<KeyboardControlFeedback>("expected");
        // In these rows the playing flag decides the answer for the toggle alone: it names what
        // the press will do, play when stopped and pause when playing.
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

// Runs on a QCoreApplication, so no window can exist and the edits must reach the player through
// the session alone.
QTEST_GUILESS_MAIN(PlaybackCommandsTest)
#include "tst_playback_commands.moc"
