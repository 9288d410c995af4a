/*
 * Checks the scaling between design units and widget pixels: first the bare arithmetic of
 * DesignScale, then a real container that lays out a button, a label and a press-recording
 * control. The container tests set a placement callback before showing the window, so the first
 * layout already runs through it. Resizing then drives geometry, fonts and factors, and mouse
 * events travel the other way, from pixels back to design points.
 */
#include "DesignScale.h"
#include "DesignScaledContainer.h"
#include "DesignScaledWidget.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace quorvel::ui;

namespace {

// Records the design point of the last press, as a control drawn in design units sees it.
class PressRecorder : public DesignScaledWidget {
public:
    using DesignScaledWidget::DesignScaledWidget;
    // Starts outside the control, so a press that never arrives cannot pass for a real design
    // point.
    QPointF lastPress{-1, -1};

protected:
    void paintDesign(QPainter& painter) override { painter.fillRect(QRectF(QPointF(0, 0), designSize()), Qt::red); }
    void mousePressEvent(QMouseEvent* event) override { lastPress = toDesign(event->position()); }
};

} // namespace

class TestDesignScaledContainer : public QObject {
    Q_OBJECT

private slots:
    void scaleFollowsHeight_data()
    {
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QSizeF>("designSize");
        // The factor is height / 900 held within 0.01 to 1, and the design width is the available
        // width divided by it: 800 / 0.5 = 1600. The design height stays 900 in all four rows.
        QTest::newRow("design height") << QSizeF(800, 900) << 1.0 << QSizeF(800, 900);
        QTest::newRow("half height draws at half size, full width") << QSizeF(800, 450) << 0.5 << QSizeF(1600, 900);
        QTest::newRow("never grows") << QSizeF(800, 1800) << 1.0 << QSizeF(800, 900);
        QTest::newRow("floor of 0.01") << QSizeF(10, 1) << 0.01 << QSizeF(1000, 900);
    }
    void scaleFollowsHeight()
    {
        QFETCH(QSizeF, available);
        QFETCH(double, factor);
        QFETCH(QSizeF, designSize);
        const DesignScale scale(available, 900);
        QCOMPARE(scale.factor(), factor);
        QCOMPARE(scale.designSize(), designSize);
    }

    void neighboursStillTouchAfterRounding()
    {
        const DesignScale scale(QSizeF(500, 333), 900);
        // The shared edge at design x 101 falls on 101 × 0.37 = 37.37 pixels, so both rectangles
        // must round it the same way. QRect::right() is the last pixel inside, hence the + 1
        // below.
        const QRect left = scale.toWidget(QRectF(0, 0, 101, 50));
        const QRect right = scale.toWidget(QRectF(101, 0, 99, 50));
        QCOMPARE(right.left(), left.right() + 1);
    }

    // At 450 high everything is drawn at half size, and a click on a control where it is drawn
    // reaches that control (and the point it maps to is the design point drawn there).
    void clickLandsWhereTheControlIsDrawn()
    {
        DesignScaledContainer container(900);
        auto* button = new QPushButton(QStringLiteral("再生"), &container);
        auto* recorder = new PressRecorder(&container);
        auto* label = new QLabel(QStringLiteral("label"), &container);
        QFont font = label->font();
        font.setPixelSize(20);
        label->setFont(font);
        QSizeF laidOutFor;
        container.setPlacement([&](const QSizeF& designSize) {
            laidOutFor = designSize;
            return std::vector<DesignScaledContainer::Placement>{
                {button, QRectF(100, 700, 200, 60)},
                {recorder, QRectF(0, 0, designSize.width(), 400)},
                {label, QRectF(0, 800, 300, 40)},
            };
        });
        QSignalSpy scaleChanges(&container, &DesignScaledContainer::scaleChanged);
        container.resize(600, 450);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));

        QCOMPARE(laidOutFor, QSizeF(1200, 900));
        QCOMPARE(button->geometry(), QRect(50, 350, 100, 30));
        QCOMPARE(recorder->designScale(), 0.5);
        QCOMPARE(label->font().pixelSize(), 10);
        QVERIFY(!scaleChanges.isEmpty());

        QSignalSpy clicks(button, &QPushButton::clicked);
        // mouseClick delivers to the widget it is given, so this lookup is what proves the hit.
        QCOMPARE(container.childAt(QPoint(60, 355)), button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->mapFrom(&container, QPoint(60, 355)));
        QCOMPARE(clicks.count(), 1);
        QTest::mousePress(recorder, Qt::LeftButton, {}, QPoint(300, 100));
        QCOMPARE(recorder->lastPress, QPointF(600, 200));

        // Growing back must give 20 pixels again, so the font is scaled from its original size,
        // not from the current 10.
        container.resize(600, 900);
        QCOMPARE(button->geometry(), QRect(100, 700, 200, 60));
        QCOMPARE(label->font().pixelSize(), 20);
        QCOMPARE(recorder->designScale(), 1.0);
    }
};

QTEST_MAIN(TestDesignScaledContainer)
#include "tst_design_scaled_container.moc"
