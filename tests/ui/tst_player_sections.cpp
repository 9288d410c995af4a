/*
 * Runs the waveform section and the player header against an application rig and reads back what
 * they show. Each test builds its own rig, then changes its store, player or schedulers or clicks
 * in a view, and expects the widgets to follow without being told. Playback and clock time are
 * moved by hand: playbackScheduler carries the playing position, windowScheduler the clock's
 * ticks. Waveform results and repaints still go through the event loop, so the tests wait for the
 * former with QTRY macros and call settle before judging the latter.
 */
#include "Appearance.h"
#include "ApplicationRig.h"
#include "CurrentClockBlockView.h"
#include "DisplayedCueState.h"
#include "PlaybackTimesPanelView.h"
#include "PlayerHeaderView.h"
#include "TrackDetailsView.h"
#include "WaveformModel.h"
#include "WaveformSectionView.h"
#include "WaveformTimeScaleView.h"
#include "WaveformView.h"

#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// Collects the regions a widget is asked to paint.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget& widget) { widget.installEventFilter(this); }
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent*>(event)->region());
        // False passes the event on; true would keep the widget from painting.
        return false;
    }
};

// Scales a design rectangle to widget pixels, rounds it outwards and adds a pixel on each side for
// blurred edges. At scale 1.5, (10, 5) sized 20 x 10 covers (15, 7.5) to (45, 22.5) and becomes
// (14, 6) sized 32 x 18.
QRect toWidget(const QRectF& designRect, double scale)
{
    return QRectF(designRect.topLeft() * scale, designRect.size() * scale).toAlignedRect().adjusted(-1, -1, 1, 1);
}

// A 4 s mono file at 48 kHz, silent in one half and at 0.5 in the other.
QString writeHalfLoud(ApplicationRig& rig, const QString& name, bool loudFirst)
{
    const QString file = rig.path(name);
    const std::int64_t half = 2 * 48000;
    // Comparing with loudFirst swaps the halves: when it is false, frame 0 gives true == false and
    // is silent, and frame 96000 gives false == false and is 0.5.
    fixtures::writeFloatWave(file, 48000, 1, 2 * half,
                             [&](std::int64_t frame, int) { return (frame < half) == loudFirst ? 0.5f : 0.0f; });
    return file;
}

} // namespace

class TestPlayerSections : public QObject {
    Q_OBJECT

private slots:
    // A click in the waveform moves the loaded cue there, or sets where a cue that is not loaded
    // will start; the scale of the section does not change the fraction.
    void clickInTheWaveformSeeks_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("sectionHeight");
        QTest::addColumn<double>("fraction");
        QTest::newRow("loaded, playing") << true << 77 << 0.25;
        QTest::newRow("not loaded: pending start") << false << 77 << 0.5;
        QTest::newRow("not loaded, half scale") << false << 39 << 0.4;
    }
    void clickInTheWaveformSeeks()
    {
        QFETCH(bool, loaded);
        QFETCH(int, sectionHeight);
        QFETCH(double, fraction);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 2));
        const QUuid shown = rig.store.project().cues.at(0).id;
        if (loaded)
            rig.playSelectedCue();
        WaveformModel model;
        WaveformSectionView section(rig.services, model);
        section.resize(800, sectionHeight);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));

        WaveformView& view = *section.waveformView();
        // The cast cuts off part pixels and the progress is then compared almost exactly, so width
        // times fraction has to come out whole: 0.25 of 800 is pixel 200, whereas 0.25 of 801
        // would give 200 / 801.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(int(view.width() * fraction), view.height() / 2));
        QCOMPARE(view.progress(), fraction);
        if (loaded) {
            QVERIFY(rig.player.currentCueID() == shown);
            QVERIFY(std::abs(rig.player.currentTime() - 4 * fraction) < 0.02);
        } else {
            // The click loads nothing; the fraction waits under the cue's id and is used up when
            // the cue is played.
            QCOMPARE(rig.player.pendingSeekProgress().value(shown), fraction);
            QVERIFY(!rig.player.currentCueID());
            rig.playSelectedCue();
            QVERIFY(rig.player.pendingSeekProgress().isEmpty());
        }
        // It plays on from the clicked point.
        rig.playbackScheduler.advance(1.0);
        // Cues last 4 s, and playSelectedCue leaves about 0.2 s played. A loaded cue is clicked
        // after that, so 0.25 gives 1 + 1.0 = 2 s; a pending start is played after the click, so
        // 0.5 gives 2 + 1.2 = 3.2 s.
        QVERIFY2(std::abs(rig.player.currentTime() - (4 * fraction + (loaded ? 1.0 : 1.2))) < 0.15,
                 qPrintable(QString::number(rig.player.currentTime())));
        QVERIFY(std::abs(view.progress() - rig.player.progress()) < 1e-9);
    }

    // The model is asked for the shown cue's played section: again when the trim or the cue
    // changes, and the analysis stops when no cue is shown.
    void waveformFollowsTheShownCue()
    {
        ApplicationRig rig;
        QVERIFY(rig.store.createNewProject(rig.path(QStringLiteral("Show.qvp"))));
        rig.store.importAudioFiles({writeHalfLoud(rig, QStringLiteral("late.wav"), false),
                                    writeHalfLoud(rig, QStringLiteral("early.wav"), true)});
        QCOMPARE(rig.store.project().cues.size(), 2);
        const Cue late = rig.store.project().cues.at(0);
        const Cue early = rig.store.project().cues.at(1);
        rig.store.setSelectedCueID(late.id);

        WaveformModel model;
        WaveformSectionView section(rig.services, model);
        // Building the section with a cue selected is enough to start the analysis. Its result
        // arrives through the event loop, which has not run yet.
        QVERIFY(model.isLoading());
        QVERIFY(section.waveformView()->isLoading());
        QTRY_COMPARE(model.samples().size(), WaveformModel::targetSampleCount);
        QCOMPARE(model.samples().constFirst(), 0.0f);
        // The file's 0.5 comes out as 1.0, since samples are scaled to the loudest one.
        QCOMPARE(model.samples().constLast(), 1.0f);
        QCOMPARE(section.waveformView()->samples(), model.samples());
        QVERIFY(!section.waveformView()->isLoading());

        // Trimmed to its loud half: only that half is analysed.
        rig.store.updateCue(late.id, QStringLiteral("trim"), [](Cue& cue) { cue.trimStart = 2.0; });
        QCOMPARE(section.loadRequest()->start, 2.0);
        QCOMPARE(section.timeScaleView()->duration(), 2.0);
        QVERIFY(model.isLoading());
        // Another cue while that analysis runs: its result never shows.
        rig.store.setSelectedCueID(early.id);
        // The event loop has not been run since the trim, so the old analysis is still outstanding
        // when the new request replaces it.
        QCOMPARE(section.loadRequest()->cueID, early.id);
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(model.samples().constFirst(), 1.0f);
        // The trimmed late cue is loud to its end, so a stale result would leave 1.0 here.
        QCOMPARE(model.samples().constLast(), 0.0f);

        // No cue shown: a running analysis is stopped and nothing is shown.
        rig.store.updateCue(early.id, QStringLiteral("trim"), [](Cue& cue) { cue.trimEnd = 3.0; });
        // The trim above serves to start an analysis; this makes sure one is running when the
        // selection goes.
        QVERIFY(model.isLoading());
        rig.store.setSelectedCueID(std::nullopt);
        QVERIFY(!section.loadRequest());
        QVERIFY(!model.isLoading());
        QVERIFY(model.samples().isEmpty());
        QVERIFY(!section.waveformView()->isLoading());
    }

    // The header shows the selected cue and the player's times for it; the status is grey for a
    // cue that is not loaded even while another plays.
    void headerShowsTheSelectedCue()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 2));
        const Cue first = rig.store.project().cues.at(0);
        const Cue second = rig.store.project().cues.at(1);
        rig.playSelectedCue();
        // Selected and playing cue now differ, and the header has to keep them apart: title,
        // elapsed and remaining follow the selection, the playlist's rest follows the playing cue.
        rig.store.setSelectedCueID(second.id);

        PlayerHeaderView header(rig.services);
        header.resize(900, int(PlayerHeaderView::headerDesignHeight()));
        TrackDetailsView& details = *header.trackDetails();
        PlaybackTimesPanelView& times = *header.timesPanel();
        QCOMPARE(details.title(), second.name);
        QCOMPARE(details.subtitle(), second.fileName);
        QCOMPARE(details.state().kind(), DisplayedCueState::Kind::notLoaded);
        QCOMPARE(header.clockBlock()->statusColor(), Appearance::of(header).secondaryText());
        QCOMPARE(times.valueText(PlaybackTimesPanelView::elapsed), QStringLiteral("00:00:00"));
        QCOMPARE(times.valueText(PlaybackTimesPanelView::remaining), QStringLiteral("00:00:04"));
        // The list is counted from the playing cue: 3.8 s left of it and 4 of the next.
        QCOMPARE(times.valueText(PlaybackTimesPanelView::playlistRemaining), QStringLiteral("00:00:07"));

        rig.store.updateCue(first.id, QStringLiteral("cue.notes"), [](Cue& cue) { cue.notes = QStringLiteral("開演前"); });
        rig.store.setSelectedCueID(first.id);
        QCOMPARE(details.subtitle(), QStringLiteral("開演前"));
        QCOMPARE(details.state().kind(), DisplayedCueState::Kind::playing);
        QCOMPARE(header.clockBlock()->statusColor(), Appearance::playbackGreen());
        // The first cue is now about 1.2 s in with 2.8 s left, and both texts drop the fraction.
        rig.playbackScheduler.advance(1.0);
        QCOMPARE(times.valueText(PlaybackTimesPanelView::elapsed), QStringLiteral("00:00:01"));
        QCOMPARE(times.valueText(PlaybackTimesPanelView::remaining), QStringLiteral("00:00:02"));
        rig.player.pause();
        QCOMPARE(details.state().kind(), DisplayedCueState::Kind::paused);
    }

    // The clock and the times repaint only the text that changed, and nothing when none did.
    void ticksRepaintOnlyWhatChanged()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        QDateTime now(QDate(2026, 12, 15), QTime(21, 5, 9));
        // The lambda reads now by reference, so the test sets the clock by assigning to it. The
        // variable is declared before the header and so outlives it.
        PlayerHeaderView header(rig.services, nullptr, [&] { return now; });
        header.resize(900, int(PlayerHeaderView::headerDesignHeight()));
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        CurrentClockBlockView& clock = *header.clockBlock();
        QCOMPARE(clock.dateText(), QStringLiteral("2026年  12月  15日"));
        PaintRecorder clockPaints(clock);
        PaintRecorder timesPaints(*header.timesPanel());
        ApplicationRig::settle();

        // A tick without a new time. The list has not been cleared since the recorder was
        // installed, so a repaint left over from showing the header would fail the check too.
        rig.windowScheduler.advance(1.0);
        ApplicationRig::settle();
        QVERIFY(clockPaints.regions.isEmpty());

        now = now.addSecs(1);
        rig.windowScheduler.advance(1.0);
        ApplicationRig::settle();
        QCOMPARE(clockPaints.regions.size(), 1);
        const QRect timeRect = toWidget(clock.timeValueRect(), clock.designScale());
        QVERIFY(timeRect.contains(clockPaints.regions.constFirst().boundingRect()));
        QVERIFY(!clockPaints.regions.constFirst().intersects(toWidget(clock.dateValueRect(), clock.designScale())));

        // Ten position updates a second; the panel paints only on those that change a text, and
        // only the values.
        rig.playSelectedCue();
        ApplicationRig::settle();
        // Starting the cue may change texts itself; those paints must not be counted with the
        // ticks.
        timesPaints.regions.clear();
        PlaybackTimesPanelView& times = *header.timesPanel();
        const auto texts = [&] {
            return QStringList{times.valueText(PlaybackTimesPanelView::elapsed),
                               times.valueText(PlaybackTimesPanelView::remaining),
                               times.valueText(PlaybackTimesPanelView::playlistRemaining)};
        };
        int changedTicks = 0;
        for (int tick = 0; tick < 10; ++tick) {
            const QStringList before = texts();
            rig.playbackScheduler.advance(0.1);
            // Qt merges pending updates into one paint event, so without settling in each round
            // two changed ticks could be recorded as a single paint.
            ApplicationRig::settle();
            changedTicks += texts() != before ? 1 : 0;
        }
        // The position goes from about 0.2 to 1.2 s. Elapsed turns to 1 on reaching 1.0 s, while
        // remaining shows 3 until less than 3.0 s is left; that can fall on the same tick or on
        // the next, hence one or two.
        QVERIFY(changedTicks >= 1 && changedTicks <= 2);
        QCOMPARE(timesPaints.regions.size(), changedTicks);
        const double scale = times.designScale();
        // Paint outside these three rectangles, such as on a label, would be left over after the
        // subtraction below.
        const QRegion values = QRegion(toWidget(times.valueRect(PlaybackTimesPanelView::elapsed), scale))
            + toWidget(times.valueRect(PlaybackTimesPanelView::remaining), scale)
            + toWidget(times.valueRect(PlaybackTimesPanelView::playlistRemaining), scale);
        for (const QRegion& painted : timesPaints.regions)
            QCOMPARE(painted.subtracted(values), QRegion());
    }

    void clockClickAsksForTheFullscreenClock()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        PlayerHeaderView header(rig.services);
        header.resize(900, 138);
        QSignalSpy clicks(&header, &PlayerHeaderView::clockClicked);
        QTest::mouseClick(header.clockBlock(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicks.size(), 1);
        // The point is relative to the clicked child. A click on the track details must leave the
        // count at 1.
        QTest::mouseClick(header.trackDetails(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicks.size(), 1);
    }
};

QTEST_MAIN(TestPlayerSections)
#include "tst_player_sections.moc"
