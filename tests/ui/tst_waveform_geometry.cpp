#include "PlayerFonts.h"
#include "TabularDigitText.h"
#include "WaveformTimeScale.h"
#include "WaveformViewGeometry.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace quorvel::ui;

namespace {

// Where each label's text lands as the scale view draws it (the first from its box's left edge,
// the others centred in their boxes), checked to lie on the scale without touching its neighbour.
void verifyLabelTextsApart(const WaveformTimeScale& scale, double width)
{
    const TabularDigitText text(PlayerFonts::system(WaveformTimeScale::labelFontSize, QFont::DemiBold));
    std::optional<double> previousRight;
    QString previous;
    for (const WaveformTimeScale::Tick& tick : scale.ticks()) {
        if (!tick.label)
            continue;
        const QRectF& box = tick.label->box;
        QVERIFY(box.left() >= 0 && box.right() <= width + 1e-9);
        const double textWidth = text.width(tick.label->text);
        const double left = tick.label->leadingAligned ? box.left() : box.center().x() - textWidth / 2;
        QVERIFY2(!previousRight || *previousRight + 1 <= left,
                 qPrintable(QStringLiteral("%1 and %2 overlap at width %3").arg(previous, tick.label->text).arg(width)));
        previousRight = left + textWidth;
        previous = tick.label->text;
    }
}

} // namespace


class TestWaveformGeometry : public QObject {
    Q_OBJECT

private slots:
    // Every tick's time and position, and the labels that are drawn as "text@position".
    void timeScale_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("tickCount");
        QTest::addColumn<double>("lastTickPosition");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("200 s on 600") << 200.0 << 600.0 << 30.0 << 7 << 540.0
                                      << QStringList{"0:00@0", "0:30@90", "1:00@180", "1:30@270", "2:00@360",
                                                     "2:30@450", "3:00@540"};
        // Stride 6, boxes 40 wide: 6:00 is too close to the first label, 54:00 to the last, and
        // 60:00 is held 20 in from the right edge.
        QTest::newRow("one hour on 400") << 3600.0 << 400.0 << 60.0 << 61 << 380.0
                                         << QStringList{"0:00@0", "12:00@80", "18:00@120", "24:00@160", "30:00@200",
                                                        "36:00@240", "42:00@280", "48:00@320", "60:00@380"};
        // 0:30 would touch the first label.
        QTest::newRow("359 s keeps 30 s ticks") << 359.0 << 718.0 << 30.0 << 12 << 660.0
                                                << QStringList{"0:00@0", "1:00@120", "1:30@180",
                                                               "2:00@240", "2:30@300", "3:00@360", "3:30@420",
                                                               "4:00@480", "4:30@540", "5:00@600", "5:30@660"};
        // Eight intervals share the 300 points (37.5 each, though the ticks are 35.9 apart): a label
        // may stand on every tick, with boxes 37.5 wide; 0:30 would touch the first label and 3:30
        // the last, held 18.75 in from the right edge.
        QTest::newRow("251 s on 300") << 251.0 << 300.0 << 30.0 << 9 << 281.25
                                      << QStringList{"0:00@0", "1:00@71.7131", "1:30@107.57", "2:00@143.426",
                                                     "2:30@179.283", "3:00@215.139", "4:00@281.25"};
        QTest::newRow("360 s takes minutes") << 360.0 << 720.0 << 60.0 << 7 << 699.0
                                             << QStringList{"0:00@0", "1:00@120", "2:00@240", "3:00@360",
                                                            "4:00@480", "5:00@600", "6:00@699"};
        // Ticks stop at 240:00, at 14400 / 20000 of the width, 3 apart: a label every 12th tick
        // (boxes 36 wide), clear of the last one at 240:00.
        QTest::newRow("beyond 240 minutes") << 20000.0 << 1000.0 << 60.0 << 241 << 720.0
                                            << QStringList{"0:00@0", "24:00@72", "36:00@108", "48:00@144",
                                                           "60:00@180", "72:00@216", "84:00@252", "96:00@288",
                                                           "108:00@324", "120:00@360", "132:00@396", "144:00@432",
                                                           "156:00@468", "168:00@504", "180:00@540", "192:00@576",
                                                           "204:00@612", "216:00@648", "240:00@720"};
        QTest::newRow("shorter than one interval") << 20.0 << 300.0 << 30.0 << 1 << 0.0 << QStringList{"0:00@0"};
        QTest::newRow("zero") << 0.0 << 300.0 << 30.0 << 1 << 0.0 << QStringList{"0:00@0"};
        QTest::newRow("negative") << -5.0 << 300.0 << 30.0 << 1 << 0.0 << QStringList{"0:00@0"};
        QTest::newRow("not a number") << std::nan("") << 300.0 << 60.0 << 1 << 0.0 << QStringList{"0:00@0"};
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 300.0 << 60.0 << 1 << 0.0
                                  << QStringList{"0:00@0"};
    }
    void timeScale()
    {
        QFETCH(double, duration);
        QFETCH(double, width);
        QFETCH(double, interval);
        QFETCH(int, tickCount);
        QFETCH(double, lastTickPosition);
        QFETCH(QStringList, labels);

        const WaveformTimeScale scale(duration, width);
        QCOMPARE(scale.interval(), interval);
        QCOMPARE(scale.ticks().size(), tickCount);
        QCOMPARE(scale.ticks().constLast().position, lastTickPosition);
        QCOMPARE(scale.ticks().constLast().time, (tickCount - 1) * interval);
        QCOMPARE(scale.accessibilityLabel(), interval == 30 ? QStringLiteral("波形の30秒間隔の時間目盛り")
                                                            : QStringLiteral("波形の1分間隔の時間目盛り"));
        QStringList drawn;
        for (const WaveformTimeScale::Tick& tick : scale.ticks()) {
            if (tick.label)
                drawn.append(tick.label->text + QLatin1Char('@') + QString::number(tick.position));
        }
        if (!labels.isEmpty())
            QCOMPARE(drawn, labels);
        verifyLabelTextsApart(scale, width);
    }

    // Labels stay apart on every scale: durations just short of a whole number of intervals (where
    // the shared-out spacing is widest against the true distance between ticks) up to 240 minutes,
    // and longer cues whose ticks stop at 240:00, as long as a tick interval is a point or more.
    void labelsNeverOverlap_data()
    {
        QTest::addColumn<double>("width");
        for (double width : {300.0, 400.0, 600.0, 900.0, 1200.0, 1600.0})
            QTest::addRow("%g wide", width) << width;
    }
    void labelsNeverOverlap()
    {
        QFETCH(double, width);
        QList<double> durations;
        for (int g = 1; g < 12; ++g)
            durations << 30.0 * g << 30.0 * (g + 0.5) << 30.0 * (g + 0.999);
        for (int g = 6; g <= WaveformTimeScale::maximumIntervals; ++g)
            durations << 60.0 * g << 60.0 * (g + 0.5) << 60.0 * (g + 0.999);
        for (double beyond : {14500.0, 16000.0, 18000.0, 20000.0, 24000.0, 28800.0, 36000.0}) {
            if (width * 60 / beyond >= 1)
                durations << beyond;
        }
        for (double duration : durations) {
            verifyLabelTextsApart(WaveformTimeScale(duration, width), width);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("duration %1").arg(duration)));
        }
    }

    void firstLabelStartsAtTheLeftEdge()
    {
        const WaveformTimeScale scale(200, 600);
        const WaveformTimeScale::Tick& first = scale.ticks().constFirst();
        QVERIFY(first.label->leadingAligned);
        QCOMPARE(first.label->box.left(), 0.0);
        QCOMPARE(first.mark(), QRectF(-0.5, 0, 1, 4));
        QVERIFY(!scale.ticks()[1].label->leadingAligned);
        QCOMPARE(scale.ticks()[1].label->box.center(), QPointF(90, 11));
    }

    void bars_data()
    {
        QTest::addColumn<QList<float>>("samples");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("firstLength");
        QTest::addColumn<double>("lastX");
        // Nothing to show: 60 short bars spread over the whole width.
        QTest::newRow("no samples") << QList<float>() << 800.0 << 60 << (58 - 20) * double(0.08f) + 8 << 800.0;
        // A full peak leaves 6 above and below.
        QTest::newRow("full peaks, narrow") << QList<float>(2048, 1.0f) << 100.0 << 60 << 46.0 << 100.0;
        QTest::newRow("a quarter of the width") << QList<float>(2048, 0.0f) << 1000.0 << 250 << 8.0 << 1000.0;
        QTest::newRow("at most 600") << QList<float>(2048, 0.5f) << 4000.0 << 600 << 27.0 << 4000.0;
    }
    void bars()
    {
        QFETCH(QList<float>, samples);
        QFETCH(double, width);
        const QList<QLineF> bars = WaveformViewGeometry::bars(samples, QSizeF(width, 58));
        QTEST(int(bars.size()), "count");
        QFETCH(double, firstLength);
        QCOMPARE(bars.constFirst().length(), firstLength);
        QCOMPARE(bars.constFirst().center().y(), 29.0);
        QCOMPARE(bars.constFirst().x1(), 0.0);
        QTEST(bars.constLast().x1(), "lastX");
    }

    void seekFraction_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("fraction");
        QTest::newRow("middle") << 300.0 << 600.0 << 0.5;
        QTest::newRow("left edge") << 0.0 << 600.0 << 0.0;
        QTest::newRow("not clamped") << 660.0 << 600.0 << 1.1;
        QTest::newRow("a view 1 wide counts as 1") << 0.5 << 0.4 << 0.5;
    }
    void seekFraction()
    {
        QFETCH(double, x);
        QFETCH(double, width);
        QTEST(WaveformViewGeometry::seekFraction(x, width), "fraction");
    }
};

QTEST_MAIN(TestWaveformGeometry)
#include "tst_waveform_geometry.moc"
