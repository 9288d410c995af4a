// The peak meter: where levels sit, which segments light in which colour, the clip lamp and the
// level text; and that a new level repaints only what changed.
#include "PeakMeterScale.h"
#include "PeakMeterView.h"

#include <QPaintEvent>
#include <QtTest>

using namespace quorvel::ui;
using State = PeakMeterScale::SegmentState;

namespace {

// Records the region of every paint event of a widget.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

} // namespace

class PeakMeterTest : public QObject {
    Q_OBJECT

private slots:
    void positions_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("position");
        QTest::newRow("full scale") << 0.0 << 0.0;
        QTest::newRow("above full scale") << 0.5 << 0.0;
        QTest::newRow("-3 at the second mark") << -3.0 << 1.0 / 11;
        QTest::newRow("-6") << -6.0 << 2.0 / 11;
        QTest::newRow("-20 between -18 and -24") << -20.0 << (6 + 1.0 / 3) / 11;
        QTest::newRow("-59 near the bottom") << -59.0 << 10.9 / 11;
        QTest::newRow("-60 below the bar") << -60.0 << 1.01;
        QTest::newRow("silence") << -80.0 << 1.01;
    }
    void positions()
    {
        QFETCH(double, level);
        QFETCH(double, position);
        QVERIFY(std::abs(PeakMeterScale::dm3MeterPosition(level) - position) < 1e-12);
    }

    // The first and last lit segment (counted from the top; -1 for none), the clip lamp, the text.
    void lighting_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("firstLit");
        QTest::addColumn<bool>("clipping");
        QTest::addColumn<QString>("text");
        QTest::newRow("silence") << -80.0 << -1 << false << QStringLiteral("−∞ dBFS");
        QTest::newRow("-60") << -60.0 << -1 << false << QStringLiteral("-60.0 dBFS");
        QTest::newRow("-59 lights the bottom segment") << -59.0 << 35 << false << QStringLiteral("-59.0 dBFS");
        QTest::newRow("-3 lights 4 to 35") << -3.0 << 4 << false << QStringLiteral("-3.0 dBFS");
        QTest::newRow("+0.5 lights all and clips") << 0.5 << 0 << true << QStringLiteral("0.5 dBFS");
        QTest::newRow("0 clips") << 0.0 << 0 << true << QStringLiteral("0.0 dBFS");
    }
    void lighting()
    {
        QFETCH(double, level);
        QFETCH(int, firstLit);
        QFETCH(bool, clipping);
        QFETCH(QString, text);
        for (int i = 0; i < PeakMeterScale::segmentCount; ++i)
            QCOMPARE(PeakMeterScale::isSegmentLit(i, level), firstLit >= 0 && i >= firstLit);
        QCOMPARE(PeakMeterScale::isClipping(level), clipping);
        QCOMPARE(PeakMeterScale::levelText(level), text);
    }

    void colours()
    {
        // Red down to -6 dBFS (2/11), yellow down to -20 dBFS ((6 + 1/3)/11), green below.
        QCOMPARE(PeakMeterScale::segmentColour(0), State::red);
        QCOMPARE(PeakMeterScale::segmentColour(6), State::red);
        QCOMPARE(PeakMeterScale::segmentColour(7), State::yellow);
        QCOMPARE(PeakMeterScale::segmentColour(20), State::yellow);
        QCOMPARE(PeakMeterScale::segmentColour(21), State::green);
        QCOMPARE(PeakMeterScale::segmentColour(35), State::green);
        QCOMPARE(PeakMeterScale::segmentState(3, -3.0), State::unlit);
        QCOMPARE(PeakMeterScale::segmentState(4, -3.0), State::red);
    }

    void segmentGeometry()
    {
        const QSizeF bar(34, 258);
        const double height = (258.0 - 76) / 36;
        QCOMPARE(PeakMeterScale::segmentRect(0, bar), QRectF(3, 3, 28, height));
        QCOMPARE(PeakMeterScale::segmentRect(35, bar), QRectF(3, 3 + 35 * (height + 2), 28, height));
        QVERIFY(PeakMeterScale::segmentRect(35, bar).bottom() < 258 - 2);
        QCOMPARE(PeakMeterScale::markLabel(0), QStringLiteral("0"));
        QCOMPARE(PeakMeterScale::markLabel(11), QStringLiteral("60"));
    }

    // Both channels follow their own level; a level that moves a few segments repaints those
    // segments and the level text, nothing of the other channel and no unchanged segment.
    void repaintsOnlyWhatChanged()
    {
        PeakMeterView view;
        view.resize(150, 318);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setLevels(-20, -80);
        QCOMPARE(view.channel(0).segments[21], State::green);
        QCOMPARE(view.channel(1).segments[35], State::unlit);
        QCOMPARE(view.channel(1).text, QStringLiteral("−∞ dBFS"));

        PaintRecorder recorder;
        view.installEventFilter(&recorder);
        QCoreApplication::processEvents();
        recorder.painted = QRegion();
        recorder.paints = 0;

        view.setLevels(-12, -80);
        QTRY_VERIFY(recorder.paints > 0);
        QCOMPARE(recorder.paints, 1);
        const auto widgetRect = [](const QRectF& design) { return design.toAlignedRect(); };
        // Segments that changed (between -20 and -12 dBFS) are repainted ...
        for (int i = 0; i < PeakMeterScale::segmentCount; ++i) {
            const bool changed = PeakMeterScale::isSegmentLit(i, -12) != PeakMeterScale::isSegmentLit(i, -20);
            const QRect segment = widgetRect(view.segmentRect(0, i)).adjusted(1, 1, -1, -1);
            QCOMPARE(recorder.painted.contains(segment), changed);
            QVERIFY(!recorder.painted.intersects(widgetRect(view.segmentRect(1, i)).adjusted(1, 1, -1, -1)));
        }
        QVERIFY(recorder.painted.contains(widgetRect(view.textRect(0)).adjusted(1, 1, -1, -1)));
        QVERIFY(!recorder.painted.intersects(widgetRect(view.lampRect(0)).adjusted(1, 1, -1, -1)));

        // The same levels again repaint nothing.
        recorder.paints = 0;
        view.setLevels(-12, -80);
        QCoreApplication::processEvents();
        QCOMPARE(recorder.paints, 0);
    }
};

QTEST_MAIN(PeakMeterTest)
#include "tst_peak_meter.moc"
