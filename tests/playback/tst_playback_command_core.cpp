// The command core in front of the playback session: every kind of command against a real store
// with an open show and the cue player rendered offline on virtual time, the GO guard on a
// clock moved by hand, and the log of remote commands. Cue n of the show sounds for 25 s at a
// constant level of n / 10, so the rendered sound tells which cue is sounding.
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "DecibelScale.h"
#include "ManualClock.h"
#include "NoOutputDevices.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"
#include "VirtualPlaybackScheduler.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace quorvel;
using namespace quorvel::audio;
using Kind = PlaybackCommand::Kind;
using Action = KeyboardShortcutActionID;
using Outcome = PlaybackCommandOutcome;
using Source = PlaybackCommandSource;

namespace {

constexpr int kRate = 48000;

// Commands count as sent over OSC unless a row says otherwise. An empty value means that no length
// or level came with the command, which differs from a value of 0.
PlaybackCommand command(Kind kind, int cueNumber = 0, std::optional<double> value = std::nullopt,
                        Source source = Source::osc)
{
    PlaybackCommand made = PlaybackCommand::of(kind, source);
    made.cueNumber = cueNumber;
    made.value = value;
    return made;
}

// One command of a GO guard script, `at` milliseconds after the start.
struct Step {
    // Counted from the start of the script, not from the step before, so steps have to be listed
    // in rising order.
    int at = 0;
    PlaybackCommand command;
};

} // namespace

// Lets these types travel in a QVariant, which both the data columns and the arguments recorded by
// QSignalSpy rely on.
Q_DECLARE_METATYPE(PlaybackCommand)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(PlaybackStatus)
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<Outcome>)

class PlaybackCommandCoreTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QStringList m_files;
    std::unique_ptr<OfflineBackend> m_backend;
    std::unique_ptr<AudioEngine> m_engine;
    std::unique_ptr<VirtualPlaybackScheduler> m_scheduler;
    NoOutputDevices m_devices;
    std::unique_ptr<QTemporaryDir> m_show;
    std::unique_ptr<CueProjectStore> m_store;
    std::unique_ptr<AudioPlaybackController> m_player;
    std::unique_ptr<PlaybackSession> m_session;
    // Lives as long as the test object and is not set back between rows, so a test may only count
    // on the time it advances itself. The core that reads it is new for each row.
    ManualClock m_clock;
    std::unique_ptr<PlaybackCommandCore> m_core;

    Outcome submit(const PlaybackCommand& made) { return m_core->submit(made); }
    Outcome submit(Action action, Source source = Source::keyboard)
    {
        return m_core->submit(PlaybackCommand::fromAction(action, source));
    }

    void select(int index) { m_store->setSelectedCueID(m_store->project().cues.at(index).id); }

    // The index of a cue in the playlist, -1 for none.
    int indexOf(const std::optional<QUuid>& id) const
    {
        // An empty optional equals no id, so "nothing selected" and "nothing loaded" both run
        // through the loop and come out as -1.
        const QList<Cue>& cues = m_store->project().cues;
        for (int i = 0; i < cues.size(); ++i)
            if (cues.at(i).id == id)
                return i;
        return -1;
    }

    // Advances virtual time; the level of the last frame rendered on the left channel.
    float levelAfter(double seconds)
    {
        // Samples are interleaved in stereo, so the last frame is the final pair and its left
        // channel sits at size - 2: of 480 frames, 960 samples, that is index 958. Without a
        // stream, or with nothing rendered, the level counts as silence.
        m_scheduler->advance(seconds);
        OfflineOutputStream* stream = m_backend->stream(std::nullopt);
        if (!stream)
            return 0.0f;
        const std::vector<float> samples = stream->takeRenderedSamples();
        return samples.size() >= 2 ? samples[samples.size() - 2] : 0.0f;
    }

    // Brings the player into a named state: "standing" (cue 1 selected, nothing loaded),
    // "playing" (cue 1 sounding), "paused" (cue 1 paused half-way), "playing, 3 selected",
    // "nothing selected".
    void leaveIn(const QString& state)
    {
        // The state is set up through the store, the session and the player, not through the core,
        // so it leaves no trace in the core's signals, GO guard or log. A name that matches none
        // of the cases below ends up as "standing".
        select(0);
        if (state == QLatin1String("nothing selected"))
            m_store->setSelectedCueID(std::nullopt);
        // The prefix also matches "playing, 3 selected": cue 1 has to be started first and the
        // selection moved afterwards, or cue 3 would be the one that sounds.
        if (state.startsWith(QLatin1String("playing")) || state == QLatin1String("paused")) {
            m_session->perform(Action::togglePlayback);
            levelAfter(0.5);
        }
        if (state == QLatin1String("paused"))
            m_player->pause();
        if (state == QLatin1String("playing, 3 selected"))
            select(2);
    }

private slots:
    void initTestCase()
    {
        for (int n = 1; n <= 3; ++n) {
            const float level = float(n) / 10.0f;
            const QString file = m_folder.filePath(QStringLiteral("cue%1.wav").arg(n));
            // 25 s outlasts the longest fade tested, which is read 20.3 s after its start. With a
            // shorter file the level there would be that of a finished cue.
            QVERIFY(fixtures::writeFloatWave(file, kRate, 2, 25 * kRate, [level](std::int64_t, int) { return level; }));
            m_files.append(file);
        }
    }

    void init()
    {
        // Each object is handed references to ones made before it, so the order matters: backend,
        // engine and scheduler, then store and player, then the session on those two, and the core
        // last.
        m_backend = std::make_unique<OfflineBackend>();
        m_engine = std::make_unique<AudioEngine>(*m_backend, kRate, 480);
        m_scheduler = std::make_unique<VirtualPlaybackScheduler>(*m_engine, *m_backend);
        m_show = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<CueProjectStore>(m_show->filePath(QStringLiteral("support")));
        m_player = std::make_unique<AudioPlaybackController>(*m_engine, *m_scheduler, m_devices);
        m_session = std::make_unique<PlaybackSession>(*m_store, *m_player);
        m_core = std::make_unique<PlaybackCommandCore>(*m_session, m_clock);
        QVERIFY(m_store->createNewProject(m_show->filePath(QStringLiteral("Show.qvp"))));
        m_store->importAudioFiles(m_files);
        // The tests address cues by index and expect cue n at index n - 1 with level n / 10, so a
        // file that failed to import must stop the test here.
        QCOMPARE(m_store->project().cues.size(), 3);
    }

    void cleanup()
    {
        // From the core down to the backend, so that nothing is destroyed while an object built on
        // it still exists.
        m_core.reset();
        m_session.reset();
        m_player.reset();
        m_store.reset();
        m_show.reset();
        m_scheduler.reset();
        m_engine.reset();
        m_backend.reset();
    }

    void everyKindReachesThePlayer_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<PlaybackCommand>("given");
        QTest::addColumn<Outcome>("outcome");
        // "selected" and "loaded" are playlist indexes, -1 for none. They are separate columns
        // because the selection can move while another cue stays in the player.
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<PlaybackStatus>("status");
        QTest::addColumn<float>("level");
        const auto playing = PlaybackStatus::playing;
        const auto paused = PlaybackStatus::paused;
        const auto stopped = PlaybackStatus::stopped;
        const auto performed = Outcome::performed;
        const auto refused = Outcome::refused;

        // GO starts what comes next and never pauses a cue that sounds.
        QTest::newRow("go, nothing loaded: the selected cue")
            << "standing" << command(Kind::go) << performed << 0 << 0 << playing << 0.1f;
        // Cue 1 is both selected and sounding here, so GO moves on to index 1 at level 0.2. In the
        // next row the selection is elsewhere, and GO takes that cue instead of the one after the
        // sounding cue.
        QTest::newRow("go while a cue sounds: the next one")
            << "playing" << command(Kind::go) << performed << 1 << 1 << playing << 0.2f;
        QTest::newRow("go while another cue is selected: that one")
            << "playing, 3 selected" << command(Kind::go) << performed << 2 << 2 << playing << 0.3f;
        QTest::newRow("go on a paused cue: it goes on")
            << "paused" << command(Kind::go) << performed << 0 << 0 << playing << 0.1f;
        QTest::newRow("go with nothing selected: the first cue")
            << "nothing selected" << command(Kind::go) << performed << 0 << 0 << playing << 0.1f;

        QTest::newRow("pause") << "playing" << command(Kind::pause) << performed << 0 << 0 << paused << 0.0f;
        // A refused command has to leave everything as it was: the selection stays at 0, nothing
        // gets loaded and the output is silent.
        QTest::newRow("pause with nothing sounding") << "standing" << command(Kind::pause) << refused << 0 << -1 << stopped << 0.0f;
        QTest::newRow("resume") << "paused" << command(Kind::resume) << performed << 0 << 0 << playing << 0.1f;
        QTest::newRow("resume while sounding") << "playing" << command(Kind::resume) << refused << 0 << 0 << playing << 0.1f;
        QTest::newRow("panic stops at once, the selection stays")
            << "playing, 3 selected" << command(Kind::panic) << performed << 2 << 0 << stopped << 0.0f;

        QTest::newRow("select next, the sound goes on")
            << "playing" << command(Kind::selectNext) << performed << 1 << 0 << playing << 0.1f;
        // Reaching the end of the list is not a refusal: the command counts as performed although
        // the selection stays where it is.
        QTest::newRow("select previous stops at the first")
            << "standing" << command(Kind::selectPrevious) << performed << 0 << -1 << stopped << 0.0f;
        QTest::newRow("select previous with nothing selected: the last")
            << "nothing selected" << command(Kind::selectPrevious) << performed << 2 << -1 << stopped << 0.0f;
        // Cue numbers start at 1, so 3 is index 2. With three cues, 4 and 0 lie just outside the
        // range on either side and are refused without touching the selection.
        QTest::newRow("select cue 3") << "standing" << command(Kind::selectCue, 3) << performed << 2 << -1 << stopped << 0.0f;
        QTest::newRow("select cue 4 of 3") << "standing" << command(Kind::selectCue, 4) << refused << 0 << -1 << stopped << 0.0f;
        QTest::newRow("select cue 0") << "standing" << command(Kind::selectCue, 0) << refused << 0 << -1 << stopped << 0.0f;
        QTest::newRow("play cue 2") << "playing" << command(Kind::playCue, 2) << performed << 1 << 1 << playing << 0.2f;
        QTest::newRow("play cue 9 of 3") << "playing" << command(Kind::playCue, 9) << refused << 0 << 0 << playing << 0.1f;
        QTest::newRow("play selected") << "standing" << command(Kind::playSelected) << performed << 0 << 0 << playing << 0.1f;
        QTest::newRow("play selected with nothing selected")
            << "nothing selected" << command(Kind::playSelected) << refused << -1 << -1 << stopped << 0.0f;

        // Zero is a valid length and means at once: the cue is at its full 0.1 straight away. A
        // negative length or one that is not a number is refused instead of being taken as zero.
        QTest::newRow("fade in of no length") << "standing" << command(Kind::fadeIn, 0, 0.0) << performed << 0 << 0 << playing << 0.1f;
        QTest::newRow("fade in of a negative length")
            << "standing" << command(Kind::fadeIn, 0, -1.0) << refused << 0 << -1 << stopped << 0.0f;
        // A finished fade out leaves the cue loaded and paused, not stopped, so it can be resumed.
        QTest::newRow("fade out of no length") << "playing" << command(Kind::fadeOut, 0, 0.0) << performed << 0 << 0 << paused << 0.0f;
        QTest::newRow("fade out of no number")
            << "playing" << command(Kind::fadeOut, 0, std::nan("")) << refused << 0 << 0 << playing << 0.1f;
        QTest::newRow("fade out with nothing sounding")
            << "standing" << command(Kind::fadeOut) << refused << 0 << -1 << stopped << 0.0f;
        QTest::newRow("crossfade of no length")
            << "playing" << command(Kind::crossfade, 0, 0.0) << performed << 1 << 1 << playing << 0.2f;
        QTest::newRow("crossfade with nothing sounding")
            << "standing" << command(Kind::crossfade) << refused << 0 << -1 << stopped << 0.0f;

        // Despite the action's name the expected status is paused: the next cue is loaded and
        // selected, but makes no sound.
        QTest::newRow("an action") << "playing" << PlaybackCommand::fromAction(Action::nextCueAndStop, Source::midi)
                                   << performed << 1 << 1 << paused << 0.0f;
    }

    void everyKindReachesThePlayer()
    {
        QFETCH(QString, state);
        QFETCH(PlaybackCommand, given);
        QFETCH(Outcome, outcome);
        QFETCH(int, selected);
        QFETCH(int, loaded);
        QFETCH(PlaybackStatus, status);
        QFETCH(float, level);

        leaveIn(state);
        // Expected to hold one entry as soon as submit() returns, for refused commands too.
        QSignalSpy handled(m_core.get(), &PlaybackCommandCore::commandHandled);
        QCOMPARE(submit(given), outcome);
        QCOMPARE(handled.size(), 1);
        // Compared as described: a value that is not a number is unequal to itself.
        QCOMPARE(PlaybackCommands::describe(handled.at(0).at(0).value<PlaybackCommand>()), PlaybackCommands::describe(given));
        QCOMPARE(handled.at(0).at(1).value<Outcome>(), outcome);
        // Selection, loaded cue and status are compared before any further time is rendered, so
        // they show what the command did by itself and not what followed from playback.
        QCOMPARE(indexOf(m_store->selectedCueID()), selected);
        QCOMPARE(indexOf(m_player->currentCueID()), loaded);
        QCOMPARE(m_player->playbackStatus(), status);
        // QCOMPARE allows floats a small relative error, but next to 0 that leaves no room: rows
        // that expect 0.0 demand exact silence.
        QCOMPARE(levelAfter(0.3), level);
    }

    // A fade of a given length runs for that length (capped as the project's are).
    void fadesTakeTheLengthGiven_data()
    {
        QTest::addColumn<PlaybackCommand>("given");
        QTest::addColumn<double>("length");
        QTest::addColumn<float>("endLevel");
        QTest::newRow("fade in") << command(Kind::fadeIn, 0, 2.0) << 2.0 << 0.1f;
        QTest::newRow("fade out") << command(Kind::fadeOut, 0, 1.0) << 1.0 << 0.0f;
        QTest::newRow("crossfade") << command(Kind::crossfade, 0, 1.0) << 1.0 << 0.2f;
        // 60 s is cut to 20 s. The end level is read at 20.3 s, when a fade really lasting 60 s
        // would be only a third of the way.
        QTest::newRow("fade in longer than the longest") << command(Kind::fadeIn, 0, 60.0) << 20.0 << 0.1f;
    }

    void fadesTakeTheLengthGiven()
    {
        QFETCH(PlaybackCommand, given);
        QFETCH(double, length);
        QFETCH(float, endLevel);
        // A fade in needs a cue that is not sounding yet, whereas a fade out and a crossfade are
        // refused without sound.
        leaveIn(given.kind == Kind::fadeIn ? QStringLiteral("standing") : QStringLiteral("playing"));
        QCOMPARE(submit(given), Outcome::performed);
        const float halfWay = levelAfter(length / 2);
        // Half-way there must be sound that is clearly apart from the final level. That rules out
        // a fade that jumps to its end or finishes much too early; the reading 0.3 s after the end
        // rules out one that runs on.
        QVERIFY2(halfWay > 0.0f && std::abs(halfWay - endLevel) > 0.01f, qPrintable(QString::number(halfWay)));
        QCOMPARE(levelAfter(length / 2 + 0.3), endLevel);
    }

    void masterLevel_data()
    {
        QTest::addColumn<QList<PlaybackCommand>>("given");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<Outcome>("lastOutcome");
        QTest::addColumn<double>("decibels");
        QTest::newRow("set") << QList<PlaybackCommand>{command(Kind::setMasterLevel, 0, -6.0)} << false
                             << Outcome::performed << -6.0;
        // Changes add up in decibels from the 0 dB the show starts with: -6 and then -4.5 give
        // -10.5.
        QTest::newRow("changed twice") << QList<PlaybackCommand>{command(Kind::changeMasterLevel, 0, -6.0),
                                                                 command(Kind::changeMasterLevel, 0, -4.5)}
                                       << false << Outcome::performed << -10.5;
        QTest::newRow("above the top of the fader") << QList<PlaybackCommand>{command(Kind::setMasterLevel, 0, 12.0)}
                                                    << false << Outcome::performed << 0.0;
        // -20 and then -90 would be -110, which is held at the fader's bottom of -60. Values out
        // of range are limited and still count as performed, while a missing value or one that is
        // not a number is refused.
        QTest::newRow("below its bottom") << QList<PlaybackCommand>{command(Kind::setMasterLevel, 0, -20.0),
                                                                    command(Kind::changeMasterLevel, 0, -90.0)}
                                          << false << Outcome::performed << -60.0;
        QTest::newRow("no value") << QList<PlaybackCommand>{command(Kind::setMasterLevel)} << false << Outcome::refused
                                  << 0.0;
        QTest::newRow("not a number") << QList<PlaybackCommand>{command(Kind::changeMasterLevel, 0, std::nan(""))}
                                      << false << Outcome::refused << 0.0;
        QTest::newRow("locked master") << QList<PlaybackCommand>{command(Kind::setMasterLevel, 0, -6.0)} << true
                                       << Outcome::refused << 0.0;
    }

    // The master level is an edit of the show like the fader's: it reaches the sound, and
    // changes close together are one undo step.
    void masterLevel()
    {
        QFETCH(QList<PlaybackCommand>, given);
        QFETCH(bool, locked);
        QFETCH(Outcome, lastOutcome);
        QFETCH(double, decibels);
        m_store->editProject(std::nullopt, [locked](CueProject& project) { project.workspaceState.masterLocked = locked; });
        leaveIn(QStringLiteral("playing"));
        // A copy taken after the lock was set and before the first command, so it holds the volume
        // that undo has to bring back.
        const CueProject before = m_store->project();
        Outcome last = Outcome::performed;
        for (const PlaybackCommand& each : given)
            last = submit(each);
        QCOMPARE(last, lastOutcome);
        QVERIFY(std::abs(DecibelScale::masterGainDecibels(m_store->project().masterVolume) - decibels) < 1e-9);
        // The cue itself sounds at 0.1, so the output must be 0.1 times the gain for the expected
        // decibels. This shows that the stored level also reaches the player.
        QVERIFY(std::abs(levelAfter(0.3) - 0.1f * float(DecibelScale::masterVolume(decibels))) < 1e-6f);
        if (m_store->project().masterVolume != before.masterVolume) {
            // A single undo has to go back to the start even after two changes: from -10.5 dB to
            // 0, not to -6. Rows that left the volume alone skip this, as they made no master edit
            // to undo.
            QVERIFY(m_store->undoLastChange());
            QCOMPARE(m_store->project().masterVolume, before.masterVolume);
        }
    }

    void nothingButPanicWithoutAProject_data()
    {
        QTest::addColumn<PlaybackCommand>("given");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("go") << command(Kind::go) << Outcome::refused;
        QTest::newRow("play cue 1") << command(Kind::playCue, 1) << Outcome::refused;
        QTest::newRow("an action") << PlaybackCommand::fromAction(Action::togglePlayback, Source::pipe) << Outcome::refused;
        QTest::newRow("master") << command(Kind::setMasterLevel, 0, -3.0) << Outcome::refused;
        // Panic is performed even with no project open and nothing to stop, so a sender is not
        // told that it failed.
        QTest::newRow("panic") << command(Kind::panic) << Outcome::performed;
    }

    void nothingButPanicWithoutAProject()
    {
        QFETCH(PlaybackCommand, given);
        QFETCH(Outcome, outcome);
        QVERIFY(m_store->closeProject());
        QCOMPARE(submit(given), outcome);
        QVERIFY(!m_player->isPlaying());
    }

    void goGuard_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<Outcome>>("outcomes");
        QTest::addColumn<bool>("playsAtTheEnd");
        const auto key = [](Action action) { return PlaybackCommand::fromAction(action, Source::keyboard); };
        const auto osc = [](Kind kind, int cue = 0) { return command(kind, cue, std::nullopt, Source::osc); };
        const auto performed = Outcome::performed;
        const auto ignored = Outcome::ignoredByGoGuard;

        // An interval of 0 switches the guard off, so the second press acts as an ordinary toggle
        // and nothing plays at the end.
        QTest::newRow("off: a double press pauses the cue it started")
            << 0.0 << QList<Step>{{0, key(Action::togglePlayback)}, {150, key(Action::togglePlayback)}}
            << QList<Outcome>{performed, performed} << false;
        QTest::newRow("on: the second press is ignored")
            << 1.0 << QList<Step>{{0, key(Action::togglePlayback)}, {150, key(Action::togglePlayback)}}
            << QList<Outcome>{performed, ignored} << true;
        QTest::newRow("from another source too")
            << 1.0 << QList<Step>{{0, key(Action::togglePlayback)}, {300, osc(Kind::go)}}
            << QList<Outcome>{performed, ignored} << true;
        // The boundary belongs to the allowed side: exactly 1000 ms after the start with an
        // interval of 1 s, the command passes.
        QTest::newRow("after the interval it passes")
            << 1.0 << QList<Step>{{0, osc(Kind::go)}, {1000, osc(Kind::go)}} << QList<Outcome>{performed, performed} << true;
        // The third command comes 1100 ms after the one performed at 0 and passes. Had the ignored
        // one at 900 started the interval again, only 200 ms would have gone by and it would be
        // ignored too.
        QTest::newRow("an ignored one does not start the interval again")
            << 1.0 << QList<Step>{{0, osc(Kind::go)}, {900, osc(Kind::go)}, {1100, key(Action::nextCueAndPlay)}}
            << QList<Outcome>{performed, ignored, performed} << true;
        // All four stopping commands fall within the 2 s after GO and must still be performed,
        // including those that arrive when the sound has already been paused or stopped.
        QTest::newRow("stopping always passes")
            << 2.0 << QList<Step>{{0, osc(Kind::go)}, {100, osc(Kind::pause)}, {200, key(Action::stop)},
                                  {300, key(Action::fadeStop)}, {400, osc(Kind::panic)}}
            << QList<Outcome>{performed, performed, performed, performed, performed} << false;
        QTest::newRow("the selection passes, the next start does not")
            << 1.0 << QList<Step>{{0, osc(Kind::go)}, {100, osc(Kind::selectNext)}, {200, osc(Kind::playSelected)}}
            << QList<Outcome>{performed, performed, ignored} << true;
        // Cue 9 does not exist, so the command at 0 is refused and cue 2 may start at 100. The
        // interval counts from there, which blocks the crossfade, the resume and the fade in at
        // 200, 300 and 400.
        QTest::newRow("a refused command does not start the interval")
            << 1.0 << QList<Step>{{0, osc(Kind::playCue, 9)}, {100, osc(Kind::playCue, 2)}, {200, key(Action::crossfade)},
                                  {300, osc(Kind::resume)}, {400, key(Action::fadePlay)}}
            << QList<Outcome>{Outcome::refused, performed, ignored, ignored, ignored} << true;
    }

    void goGuard()
    {
        QFETCH(double, interval);
        QFETCH(QList<Step>, steps);
        QFETCH(QList<Outcome>, outcomes);
        QFETCH(bool, playsAtTheEnd);
        m_core->goGuard().setMinimumInterval(interval);
        leaveIn(QStringLiteral("standing"));
        QSignalSpy lit(m_core.get(), &PlaybackCommandCore::commandFeedback);
        QList<Outcome> seen;
        int now = 0;
        for (const Step& step : steps) {
            // Steps hold absolute times and the clock takes differences: 0, 900 and 1100 become
            // advances of 0, 900 and 200. Only the guard's clock moves; no playback time is
            // rendered in this test.
            m_clock.advance(std::chrono::milliseconds(step.at - now));
            now = step.at;
            seen.append(submit(step.command));
        }
        QCOMPARE(seen, outcomes);
        QCOMPARE(m_player->isPlaying(), playsAtTheEnd);
        // The flash hears of each command a button stands for, ignored ones too.
        QCOMPARE(lit.size(), int(std::count_if(steps.cbegin(), steps.cend(), [](const Step& step) {
                     return step.command.kind != Kind::selectNext;
                 })));
        const auto ignoredFlashes = std::count_if(lit.cbegin(), lit.cend(), [](const QList<QVariant>& flash) {
            return flash.at(1).value<Outcome>() == Outcome::ignoredByGoGuard;
        });
        QCOMPARE(ignoredFlashes, outcomes.count(Outcome::ignoredByGoGuard));
    }

    void goGuardSettingIsKeptPerMachine_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("read");
        QTest::newRow("missing") << QVariant() << 0.0;
        QTest::newRow("one and a half seconds") << QVariant(1.5) << 1.5;
        QTest::newRow("negative") << QVariant(-2.0) << 0.0;
        // Values out of range are pulled to the nearest limit, so 600 reads as the longest
        // interval and -2 as 0. Text that is not a number reads as 0, which means off.
        QTest::newRow("too long") << QVariant(600.0) << GoGuard::longestInterval;
        QTest::newRow("not a number") << QVariant(QStringLiteral("soon")) << 0.0;
    }

    void goGuardSettingIsKeptPerMachine()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, read);
        // An ini file in the row's own temporary folder, so the test neither reads nor changes the
        // settings of the machine it runs on.
        QSettings settings(m_show->filePath(QStringLiteral("machine.ini")), QSettings::IniFormat);
        // An invalid QVariant stands for a key that was never written, so it must not be stored.
        if (stored.isValid())
            settings.setValue(GoGuard::settingsKey, stored);
        QCOMPARE(GoGuard::storedInterval(settings), read);
        GoGuard::storeInterval(settings, 0.5);
        QCOMPARE(GoGuard::storedInterval(settings), 0.5);
    }

    // Remote commands are kept with their sender, the newest last, up to the log's capacity;
    // local ones are not.
    void remoteCommandsAreLogged()
    {
        leaveIn(QStringLiteral("standing"));
        QSignalSpy added(&m_core->remoteLog(), &RemoteCommandLog::entryAdded);
        submit(Action::togglePlayback, Source::keyboard);
        submit(PlaybackCommand::of(Kind::playSelected, Source::transportButton));
        // Cue 7 of 3 is refused on purpose: the log has to keep refused commands along with their
        // outcome.
        PlaybackCommand fromDesk = command(Kind::playCue, 7, std::nullopt, Source::osc);
        fromDesk.sender = QStringLiteral("udp 127.0.0.1:50123");
        submit(fromDesk);
        PlaybackCommand fromPedal = command(Kind::fadeOut, 0, 2.5, Source::midi);
        fromPedal.sender = QStringLiteral("Pedal MIDI 1");
        submit(fromPedal);
        QCOMPARE(added.size(), 2);
        // A reference, not a copy, so the checks after the loop below see the entries added there.
        const std::deque<RemoteCommandLog::Entry>& entries = m_core->remoteLog().entries();
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(entries.front().source, Source::osc);
        QCOMPARE(entries.front().sender, QStringLiteral("udp 127.0.0.1:50123"));
        QCOMPARE(entries.front().command, QStringLiteral("playCue 7"));
        QCOMPARE(entries.front().outcome, Outcome::refused);
        QCOMPARE(entries.back().command, QStringLiteral("fadeOut 2.5"));
        QCOMPARE(entries.back().outcome, Outcome::performed);

        // With the two entries from above, capacity + 7 commands have been logged, so the oldest
        // seven are dropped: those two and i = 0 to 4. The front is then i = 5, and 5 % 3 + 1
        // gives cue 3.
        for (int i = 0; i < RemoteCommandLog::capacity + 5; ++i)
            submit(command(Kind::selectCue, i % 3 + 1, std::nullopt, Source::pipe));
        QCOMPARE(int(entries.size()), RemoteCommandLog::capacity);
        QCOMPARE(entries.front().command, QStringLiteral("selectCue 3"));
        QCOMPARE(entries.back().source, Source::pipe);
    }
};

QTEST_GUILESS_MAIN(PlaybackCommandCoreTest)
#include "tst_playback_command_core.moc"
