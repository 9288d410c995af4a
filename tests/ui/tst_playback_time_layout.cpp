/*
 * Pins the numbers and texts behind the playback bar without building a widget: sizes worked out
 * from a row's width, elapsed and remaining times, the status colour and icon, and the clock's
 * date and time. Cues and player readings are made by hand, so nothing is played and no real time
 * has to pass. For the tables, a _data slot lists inputs beside expected values, and the slot of
 * the same name computes the results and compares them column by column.
 */
#include "Appearance.h"
#include "ClockStripText.h"
#include "DisplayedCueState.h"
#include "PlaybackRunningTimes.h"
#include "PlaybackTimeLayoutMetrics.h"

#include <QTest>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// Untrimmed cues of the given lengths, in list order.
QList<Cue> cuesOfLengths(const QList<double>& lengths)
{
    // Fresh ids keep the cues apart, since the player reading and the selection refer to a cue by
    // its id.
    QList<Cue> cues;
    for (double length : lengths)
        cues.append(Cue(QUuid::createUuid(), QStringLiteral("cue"), QStringLiteral("cue.wav"), length, {},
                        Cue::defaultColorHex, 1.0, false, Cue::defaultOutputChannels, 0));
    return cues;
}

} // namespace

class TestPlaybackTimeLayout : public QObject {
    Q_OBJECT

private slots:
    void metricsFollowTheRowWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("preferredTitle");
        QTest::addColumn<double>("timesWidth");
        QTest::addColumn<double>("detailsWidth");
        QTest::addColumn<double>("titleWidth");
        QTest::addColumn<double>("growth");
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<double>("labelWidth");
        // In the rows with a width, timesWidth, detailsWidth and 16 make up the row: 370 + 314 +
        // 16 = 700. The label's 177.6 is 0.48 of 370; the same share of 460 would be 220.8, but
        // 210 is expected there. The 210 in that row's 210 / 5.2 is another quantity, the room
        // left for the value: 460 - 24 - 8 - 210 - 8.
        QTest::addColumn<double>("valueSize");
        // W 700: times min(460, 370); growth 40/130; value min(max(155.2 / 5.2, 20), 40.7).
        QTest::newRow("700") << 700.0 << 120.0 << 370.0 << 314.0 << 120.0 << 40.0 / 130 << 48 + 160.0 / 130 << 177.6
                             << (370 - 24 - 8 - 177.6 - (4 + 160.0 / 130)) / 5.2;
        // W 1200: the panel at its widest, the title limited by its own width.
        QTest::newRow("1200") << 1200.0 << 260.0 << 460.0 << 724.0 << 260.0 << 1.0 << 52.0 << 210.0 << 210 / 5.2;
        // W 300: a narrow panel, the title side gives the title 100 at most.
        QTest::newRow("300, long title") << 300.0 << 260.0 << 114.0 << 170.0 << 100.0 << 0.0 << 48.0 << 120.0 << 20.0;
        QTest::newRow("300, short title") << 300.0 << 12.0 << 114.0 << 170.0 << 40.0 << 0.0 << 48.0 << 120.0 << 20.0;
        // The panel and the details shrink to 0 and not below, while title, row, label and value
        // keep their minimum sizes.
        QTest::newRow("no room at all") << 0.0 << 100.0 << 0.0 << 0.0 << 40.0 << 0.0 << 48.0 << 120.0 << 20.0;
    }
    void metricsFollowTheRowWidth()
    {
        QFETCH(double, width);
        QFETCH(double, preferredTitle);
        const PlaybackTimeLayoutMetrics metrics(width, preferredTitle);
        // QTEST reads the expected value from the column of the given name, which must have
        // exactly the result's type. Doubles are compared with a small relative tolerance, enough
        // for 40 / 130, but an expected 0.0 has to be met exactly.
        QTEST(metrics.timesWidth(), "timesWidth");
        QTEST(metrics.detailsWidth(), "detailsWidth");
        QTEST(metrics.titleWidth(), "titleWidth");
        QTEST(metrics.growth(), "growth");
        QTEST(metrics.rowHeight(), "rowHeight");
        QTEST(metrics.labelWidth(), "labelWidth");
        QTEST(metrics.valueSize(), "valueSize");
    }

    // The title's width depends on the name alone, within [40, 260].
    void titleWidthIsStableAndBounded()
    {
        QCOMPARE(PlaybackTimeLayoutMetrics::stableTitleWidth(QStringLiteral("A")), 40.0);
        QCOMPARE(PlaybackTimeLayoutMetrics::stableTitleWidth(QString(80, u'あ')), 260.0);
        const double middle = PlaybackTimeLayoutMetrics::stableTitleWidth(QStringLiteral("開演ベル"));
        QVERIFY(middle > 40 && middle < 260);
        QCOMPARE(middle, std::ceil(middle));
    }

    void timeValueText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // 3725.9 s is 1 h, 2 min and 5.9 s, and the 0.9 is dropped.
        QTest::newRow("truncated, not rounded") << 3725.9 << QStringLiteral("01:02:05");
        QTest::newRow("zero") << 0.0 << QStringLiteral("00:00:00");
        QTest::newRow("negative") << -12.5 << QStringLiteral("00:00:00");
        // Converting NaN to an integer would be undefined in C++, so the zero has to be settled
        // before such a step.
        QTest::newRow("not a number") << std::nan("") << QStringLiteral("00:00:00");
        QTest::newRow("hours beyond two digits") << 360000.0 << QStringLiteral("100:00:00");
    }
    void timeValueText()
    {
        QFETCH(double, seconds);
        QTEST(PlaybackRunningTimes::valueText(seconds), "text");
    }

    // A list of 30, 60, 45 and 20 seconds.
    void runningTimes_data()
    {
        QTest::addColumn<int>("loadedIndex");  // -1: nothing loaded
        QTest::addColumn<int>("selectedIndex");
        QTest::addColumn<double>("currentTime");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<double>("playlistRemaining");
        // The playlist's rest is what the anchor cue has left plus the cues after it: (60 - 10) +
        // 45 + 20 = 115 with the second loaded, 45 + 20 = 65 with nothing loaded and the third
        // selected.
        QTest::newRow("second cue playing at 10 s") << 1 << 1 << 10.0 << 10.0 << 50.0 << 115.0;
        QTest::newRow("nothing loaded, third selected") << -1 << 2 << 0.0 << 0.0 << 45.0 << 65.0;
        // The loaded cue anchors the list even when another is shown.
        QTest::newRow("second playing, first shown") << 1 << 0 << 10.0 << 0.0 << 30.0 << 115.0;
        // Without an anchor the whole list counts: 30 + 60 + 45 + 20 = 155.
        QTest::newRow("nothing loaded or selected") << -1 << -1 << 0.0 << 0.0 << 0.0 << 155.0;
    }
    void runningTimes()
    {
        QFETCH(int, loadedIndex);
        QFETCH(int, selectedIndex);
        QFETCH(double, currentTime);
        const QList<Cue> cues = cuesOfLengths({30, 60, 45, 20});
        PlayerReading player;
        if (loadedIndex >= 0) {
            player = {cues[loadedIndex].id, PlaybackStatus::playing, currentTime, cues[loadedIndex].duration};
        }
        std::optional<Cue> shown;
        std::optional<QUuid> selectedID;
        if (selectedIndex >= 0) {
            shown = cues[selectedIndex];
            selectedID = shown->id;
        }
        QTEST(PlaybackRunningTimes::elapsedTime(shown, player), "elapsed");
        QTEST(PlaybackRunningTimes::remainingTime(shown, player), "remaining");
        QTEST(PlaybackRunningTimes::playlistRemainingTime(cues, selectedID, player), "playlistRemaining");
    }

    void playlistRemainingOfAnEmptyOrForeignList()
    {
        const QList<Cue> cues = cuesOfLengths({30, 60});
        QCOMPARE(PlaybackRunningTimes::playlistRemainingTime({}, cues[0].id, {}), 0.0);
        // The loaded cue belongs to another playlist: the whole list is left.
        const PlayerReading elsewhere{QUuid::createUuid(), PlaybackStatus::playing, 5, 40};
        // Selecting the second cue does not shorten the rest to 60 here: a loaded cue takes the
        // anchor from the selection even when it is not in the list, so 30 + 60 remain.
        QCOMPARE(PlaybackRunningTimes::playlistRemainingTime(cues, cues[1].id, elsewhere), 90.0);
        // The player past the end of its window never makes time negative.
        const PlayerReading overrun{cues[1].id, PlaybackStatus::stopped, 70, 60};
        // 60 - 70 would be -10. A stopped cue that is still loaded anchors the list too; the
        // selection alone would give 60.
        QCOMPARE(PlaybackRunningTimes::playlistRemainingTime(cues, cues[1].id, overrun), 0.0);
    }

    void displayedCueState_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<PlaybackStatus>("status");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("help");
        // A fixed scheme, the same as in the test slot, keeps the expected grey independent of the
        // desktop's light or dark mode.
        const Appearance light(Appearance::Scheme::light);
        // Grey while another cue plays: the bar speaks of the shown cue only.
        QTest::newRow("not loaded, another playing") << false << PlaybackStatus::playing << light.secondaryText()
                                                     << "stop.circle.fill" << "停止";
        QTest::newRow("stopped") << true << PlaybackStatus::stopped << QColor(0xE5, 0x39, 0x35) << "stop.circle.fill"
                                 << "停止";
        QTest::newRow("playing") << true << PlaybackStatus::playing << QColor(57, 200, 74) << "play.circle.fill"
                                 << "再生中";
        QTest::newRow("paused") << true << PlaybackStatus::paused << QColor(0x1E, 0x88, 0xE5) << "pause.circle.fill"
                                << "一時停止中";
    }
    void displayedCueState()
    {
        QFETCH(bool, loaded);
        QFETCH(PlaybackStatus, status);
        const QUuid shown = QUuid::createUuid();
        // When the shown cue is not loaded, the reading carries another id together with the row's
        // status, so a state that looked at the status alone would turn green.
        const PlayerReading player{loaded ? shown : QUuid::createUuid(), status, 1, 2};
        const DisplayedCueState state(shown, player);
        QTEST(state.statusColor(Appearance(Appearance::Scheme::light)), "colour");
        QTEST(state.iconName(), "icon");
        QTEST(state.iconHelp(), "help");
    }

    void clockTexts()
    {
        QCOMPARE(ClockStripText::currentDateText(QDate(2026, 12, 15)), QStringLiteral("2026年  12月  15日"));
        QCOMPARE(ClockStripText::currentDateText(QDate(2027, 1, 5)), QStringLiteral("2027年  1月  5日"));
        // An invalid QDate reports 0 for year, month and day, and the text shows those zeros.
        QCOMPARE(ClockStripText::currentDateText(QDate()), QStringLiteral("0年  0月  0日"));
        // The locale's own format with seconds, and never a time-zone name.
        const QTime time(21, 5, 9);
        QCOMPARE(ClockStripText::currentTimeText(time, QLocale(QLocale::Japanese, QLocale::Japan)),
                 QStringLiteral("21:05:09"));
        QCOMPARE(ClockStripText::currentTimeText(time, QLocale(QLocale::German, QLocale::Germany)),
                 QStringLiteral("21:05:09"));
        // US English is matched loosely, since the space before PM differs between versions of the
        // locale data, some of which use a narrow no-break space. "9:05:09 PM" has 10 characters
        // and no T, so an added zone such as EST or UTC fails the second check.
        const QString english = ClockStripText::currentTimeText(time, QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(english.startsWith(QStringLiteral("9:05:09")) && english.contains(QStringLiteral("PM")),
                 qPrintable(english));
        QVERIFY2(!english.contains(QLatin1Char('T')) && english.size() <= 11, qPrintable(english));
    }
};

QTEST_MAIN(TestPlaybackTimeLayout)
#include "tst_playback_time_layout.moc"
