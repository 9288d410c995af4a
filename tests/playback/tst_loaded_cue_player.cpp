// The wait for the loaded cue's trim end, on virtual time with a real player object and the
// offline output: it acts once the sound has got there, and never for a player object that is no
// longer the loaded one or a cue that no longer plays.
#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "AudioFixtures.h"
#include "Cue.h"
#include "LoadedCuePlayer.h"
#include "OfflineBackend.h"
#include "Uuid.h"
#include "VirtualPlaybackScheduler.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::audio;

namespace {

constexpr int kRate = 48000;
// The wave file holds one second (kRate frames at kRate), so this end lies inside the sound. A
// wait that merely ran until the file was over would be told apart from one that heeds the trim.
constexpr double kTrimEnd = 0.5;

enum class Change { none, otherPlayerLoaded, stoppedPlaying, cancelled };

} // namespace

Q_DECLARE_METATYPE(Change)

class LoadedCuePlayerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::unique_ptr<OfflineBackend> m_backend;
    std::unique_ptr<AudioEngine> m_engine;
    std::unique_ptr<VirtualPlaybackScheduler> m_scheduler;

    // Gives back null if the file can't be opened, prepared or started. The tests therefore check
    // loaded.player() after each load, before anything dereferences it.
    std::unique_ptr<AudioFilePlayer> startedPlayer()
    {
        auto created = AudioFilePlayer::create(*m_engine, m_folder.filePath("tone.wav"));
        if (!created)
            return nullptr;
        std::unique_ptr<AudioFilePlayer> player = std::move(created.value());
        if (!player->prepareToPlay() || !player->play())
            return nullptr;
        return player;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(fixtures::writeFloatWave(m_folder.filePath("tone.wav"), kRate, 2, kRate,
                                         [](std::int64_t, int) { return 0.5f; }));
    }

    void init()
    {
        m_backend = std::make_unique<OfflineBackend>();
        m_engine = std::make_unique<AudioEngine>(*m_backend, kRate, 480);
        m_scheduler = std::make_unique<VirtualPlaybackScheduler>(*m_engine, *m_backend);
    }

    void cleanup()
    {
        // Reverse order of init(): the scheduler was built on the engine and the backend, and the
        // engine on the backend.
        m_scheduler.reset();
        m_engine.reset();
        m_backend.reset();
    }

    void trimEndWaitActsOnlyForTheCueStillPlaying_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("acts");
        QTest::newRow("unchanged") << Change::none << true;
        QTest::newRow("another player object loaded") << Change::otherPlayerLoaded << false;
        QTest::newRow("no longer playing") << Change::stoppedPlaying << false;
        QTest::newRow("cancelled") << Change::cancelled << false;
    }

    void trimEndWaitActsOnlyForTheCueStillPlaying()
    {
        QFETCH(Change, change);
        QFETCH(bool, acts);
        const Cue cue(makeRandomUuid(), QStringLiteral("tone.wav"), QStringLiteral("tone.wav"), 1.0, QString(),
                      Cue::defaultColorHex, 1.0, false, Cue::defaultOutputChannels, 0.0, kTrimEnd);
        LoadedCuePlayer loaded(*m_scheduler);
        loaded.setTrimWindow(cue);
        loaded.load(startedPlayer());
        QVERIFY(loaded.player());

        bool playing = true;
        int actions = 0;
        bool playedToTheEnd = false;
        double actedAt = 0;
        // The flag is captured by reference, so a change made to it further down reaches the wait.
        // The action only records what it saw: a QVERIFY in here would leave the lambda, not the
        // test.
        loaded.waitForTrimEnd([&playing] { return playing; }, [&] {
            ++actions;
            playedToTheEnd = loaded.player()->hasPlayedTo(kTrimEnd);
            actedAt = m_scheduler->now();
        });
        // 0.2 s is short of the trim end at 0.5 s, so the change below falls while the wait is
        // still pending.
        m_scheduler->advance(0.2);

        // Held until the end, so that the wait can only tell it apart from the new one by identity.
        std::unique_ptr<AudioFilePlayer> replaced;
        switch (change) {
        case Change::none:
            break;
        case Change::otherPlayerLoaded:
            // The new player starts at 0.2 s and would itself reach 0.5 s of sound at 0.7 s,
            // within the time rendered below. An action would thus show up if the wait followed
            // whichever player is loaded.
            replaced = loaded.take();
            loaded.load(startedPlayer());
            QVERIFY(loaded.player());
            break;
        case Change::stoppedPlaying:
            playing = false;
            break;
        case Change::cancelled:
            loaded.cancelTrimEndWait();
            break;
        }
        m_scheduler->advance(1.0);

        // An exact count, so that an action run twice fails as well as one that is missing.
        QCOMPARE(actions, acts ? 1 : 0);
        if (acts) {
            QVERIFY(playedToTheEnd);
            QVERIFY(actedAt >= kTrimEnd);
        }
    }
};

QTEST_GUILESS_MAIN(LoadedCuePlayerTest)
#include "tst_loaded_cue_player.moc"
