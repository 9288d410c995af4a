// The trim waveform as the operator uses it: drags on the markers and on the waveform, the zoom
// that brings the preview marker to the middle, what it paints, how little a marker change
// repaints, and what assistive technology finds in it.
#include "Appearance.h"
#include "TrimMarkerLayout.h"
#include "TrimRulerView.h"
#include "TrimWaveformCanvas.h"
#include "TrimWaveformView.h"

#include <QAccessible>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvel::ui;

namespace {

// Records the area of every paint the canvas receives.
class PaintRecorder : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TrimWaveformMarkers markersOf(double start, double end, double preview)
{
    TrimWaveformMarkers markers;
    markers.duration = 10;
    markers.trimStart = start;
    markers.trimEnd = end;
    markers.previewPosition = preview;
    return markers;
}

} // namespace

class TrimWaveformViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TrimWaveformView> m_view;

    TrimWaveformCanvas& canvas() { return *m_view->canvas(); }

    // A press at `from`, moves to `to` and a release, in canvas points.
    void drag(QPointF from, QPointF to)
    {
        QTest::mousePress(&canvas(), Qt::LeftButton, {}, from.toPoint());
        QTest::mouseMove(&canvas(), to.toPoint());
        QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, to.toPoint());
    }

private slots:
    void init()
    {
        // 1002 wide: a content of 1000 points at zoom 1, one point per hundredth of a second.
        m_view = std::make_unique<TrimWaveformView>();
        m_view->resize(1002, 400);
        m_view->setSamples(QList<float>(2048, 0.8f));
        m_view->setMarkers(markersOf(2, 6, 3));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QCOMPARE(canvas().width(), 1000);
    }

    void cleanup() { m_view.reset(); }

    void dragsMoveMarkers_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::newRow("on the waveform nearer END moves END only") << QPointF(520, 150) << QPointF(550, 150) << 2.0 << 5.5;
        QTest::newRow("on the waveform exactly halfway moves START") << QPointF(390, 150) << QPointF(400, 150) << 4.0 << 6.0;
        QTest::newRow("END dragged past START stops after it") << QPointF(600, 150) << QPointF(100, 150) << 2.0 << 2.01;
        QTest::newRow("START by its line") << QPointF(205, 200) << QPointF(150, 200) << 1.5 << 6.0;
        QTest::newRow("a drag on the ruler moves nothing") << QPointF(300, 370) << QPointF(500, 370) << 2.0 << 6.0;
    }

    void dragsMoveMarkers()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(double, start);
        QFETCH(double, end);
        QSignalSpy edited(m_view.get(), &TrimWaveformView::markersEdited);
        drag(from, to);
        QCOMPARE(m_view->markers().trimStart, start);
        QCOMPARE(m_view->markers().trimEnd, end);
        QCOMPARE(edited.isEmpty(), start == 2.0 && end == 6.0);
    }

    void previewMarkerDragSeeksInsideTheKeptPart()
    {
        QSignalSpy seeks(m_view.get(), &TrimWaveformView::previewSeekRequested);
        const QPointF label = canvas().markerLayout().previewLabel().center();
        drag(label, label + QPointF(50, 0));
        QCOMPARE(m_view->markers().previewPosition, 3.5);
        QCOMPARE(seeks.last().at(0).toDouble(), 3.5);
        const QPointF moved = canvas().markerLayout().previewLabel().center();
        drag(moved, moved + QPointF(600, 0));
        QCOMPARE(m_view->markers().previewPosition, 5.99);
        QCOMPARE(seeks.last().at(0).toDouble(), 5.99);
        QCOMPARE(m_view->markers().trimEnd, 6.0);
    }

    void zoomCentresThePreviewMarker()
    {
        TrimWaveformMarkers markers = markersOf(2, 9, 3);
        markers.previewCurrentTime = 7.5;
        m_view->setMarkers(markers);
        m_view->setZoom(8);
        QCOMPARE(canvas().width(), 8000);
        QCoreApplication::processEvents();
        const int viewport = m_view->viewport()->width();
        QCOMPARE(m_view->horizontalScrollBar()->value(), int(6000 - viewport / 2.0));
    }

    // The bars are painted once; moving a marker repaints the strips it touched, not the view.
    void markerChangesRepaintOnlyWhatMoved()
    {
        QTRY_VERIFY(canvas().paintedTileCount() > 0);
        const int tiles = canvas().paintedTileCount();
        PaintRecorder recorder;
        canvas().installEventFilter(&recorder);
        TrimWaveformMarkers markers = m_view->markers();
        markers.previewCurrentTime = 3.2;
        m_view->setMarkers(markers);
        QTRY_VERIFY(!recorder.painted.isEmpty());
        QVERIFY2(recorder.painted.boundingRect().width() < 400, "a preview step repaints around its marker only");
        QVERIFY(!recorder.painted.contains(QPoint(900, 100)));
        QCOMPARE(canvas().paintedTileCount(), tiles);

        m_view->setZoom(2);
        m_view->grab();
        QVERIFY(canvas().paintedTileCount() > tiles);
    }

    void paintsTheTrimmedAreasDarkerAndTheMarkersInColour()
    {
        const QImage image = canvas().grab().toImage();
        const Appearance appearance = Appearance::of(canvas());
        // The middle of the bars: the same peak inside and outside the kept part.
        const int y = int(canvas().layoutGeometry().canvasRect().center().y());
        const auto brightestBlue = [&](int fromX, int toX) {
            int best = 0;
            for (int x = fromX; x < toX; ++x)
                best = std::max(best, image.pixelColor(x, y).blue());
            return best;
        };
        QVERIFY(brightestBlue(50, 150) < brightestBlue(320, 400) * 0.6);
        QCOMPARE(image.pixelColor(200, 200), appearance.green());
        QCOMPARE(image.pixelColor(600, 200), appearance.red());
    }

    // The ruler is one element named "元音源の時間目盛り" under the waveform, where it is drawn,
    // with nothing inside it of its own; it follows the content through a zoom.
    void rulerIsOneAccessibleElement()
    {
        QAccessibleInterface* waveform = QAccessible::queryAccessibleInterface(&canvas());
        QVERIFY(waveform);
        QCOMPARE(waveform->text(QAccessible::Name), QStringLiteral("波形"));
        QAccessibleInterface* ruler = nullptr;
        for (int i = 0; i < waveform->childCount(); ++i)
            if (waveform->child(i)->text(QAccessible::Name) == QStringLiteral("元音源の時間目盛り"))
                ruler = waveform->child(i);
        QVERIFY(ruler);
        QCOMPARE(ruler->object(), canvas().ruler());
        QCOMPARE(ruler->childCount(), 0);
        QVERIFY(!ruler->state().invisible);
        const auto rulerOnScreen = [&] {
            const QRect rect = canvas().layoutGeometry().rulerRect().toAlignedRect();
            return QRect(canvas().mapToGlobal(rect.topLeft()), rect.size());
        };
        QCOMPARE(ruler->rect(), rulerOnScreen());
        QVERIFY(!canvas().ruler()->ticks().isEmpty());
        m_view->setZoom(4);
        QCOMPARE(canvas().ruler()->width(), canvas().width());
        QCOMPARE(ruler->rect(), rulerOnScreen());
    }
};

QTEST_MAIN(TrimWaveformViewTest)
#include "tst_trim_waveform_view.moc"
