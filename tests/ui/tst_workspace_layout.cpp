// The workspace's column widths, its dividers and the rows of the cue list, apart from any window.
#include "CueRowLayout.h"
#include "SystemFont.h"
#include "TabularDigitText.h"
#include "WidthResizeDivider.h"
#include "WorkspaceColumnLayout.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel::ui;

// Holds layout arithmetic to worked numbers. Column widths and row rectangles come from static
// compute functions and are compared as plain values, while the divider is a real widget driven by
// simulated mouse events. Each _data function fills a table, and the test of the same name runs
// once per row of it. The expected column figures fit one sum: 500 for the player area, 7 for each
// divider, and the rest for the columns within their bounds. The steps of the divider test build
// on each other and cannot be reordered.
class WorkspaceLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void columnWidths_data()
    {
        QTest::addColumn<double>("width");  // for the three left columns
        QTest::addColumn<bool>("showsSidebar");
        QTest::addColumn<double>("storedSidebar");
        QTest::addColumn<double>("storedList");
        QTest::addColumn<double>("sidebar");
        QTest::addColumn<double>("sidebarMaximum");
        QTest::addColumn<double>("list");
        QTest::addColumn<double>("listMaximum");
        // With the sidebar shown, the player area and two dividers claim 514. 800 - 514 - 180
        // leaves 106, under the sidebar's least of 120, so both columns stay at their least and
        // the player area loses the difference.
        QTest::newRow("800 wide with the sidebar: both at their least") << 800.0 << true << 160.0 << 260.0 << 120.0 << 120.0 << 180.0 << 180.0;
        // 850 - 514 - 180 = 156: the list is held at its least and the sidebar gets what remains
        // of its stored 160.
        QTest::newRow("the smallest workspace, inspector shown") << 850.0 << true << 160.0 << 260.0 << 156.0 << 156.0 << 180.0 << 180.0;
        // The list's maximum depends on the sidebar as drawn: 1000 - 514 - 200 = 286. The
        // sidebar's maximum reserves just the list's least: 1000 - 514 - 180 = 306, cut to 260.
        QTest::newRow("room for both as stored") << 1000.0 << true << 200.0 << 260.0 << 200.0 << 260.0 << 260.0 << 286.0;
        QTest::newRow("stored beyond the bounds are only drawn inside") << 1400.0 << true << 500.0 << 1000.0 << 260.0 << 260.0 << 480.0 << 480.0;
        QTest::newRow("stored below the bounds") << 1400.0 << true << 50.0 << 0.0 << 120.0 << 260.0 << 180.0 << 480.0;
        // A hidden sidebar has no width but still reports its maximum of 260.
        QTest::newRow("sidebar hidden: the list may take 480") << 1500.0 << false << 160.0 << 600.0 << 0.0 << 260.0 << 480.0 << 480.0;
        QTest::newRow("sidebar hidden, stored list kept") << 1000.0 << false << 250.0 << 300.0 << 0.0 << 260.0 << 300.0 << 480.0;
        // With one divider the claim is 507, and 600 - 507 = 93 is under the list's least, so even
        // the maximum is raised to 180.
        QTest::newRow("sidebar hidden, narrow") << 600.0 << false << 160.0 << 400.0 << 0.0 << 260.0 << 180.0 << 180.0;
    }
    void columnWidths()
    {
        QFETCH(double, width);
        QFETCH(bool, showsSidebar);
        QFETCH(double, storedSidebar);
        QFETCH(double, storedList);
        const WorkspaceColumnLayout layout = WorkspaceColumnLayout::compute(width, showsSidebar, storedSidebar, storedList);
        QTEST(layout.sidebarWidth, "sidebar");
        QTEST(layout.sidebarMaximum, "sidebarMaximum");
        QTEST(layout.cueListWidth, "list");
        QTEST(layout.cueListMaximum, "listMaximum");
    }

    // The inspector keeps the width it was given (330 until its edge is dragged, within 310 to
    // 360) whatever the window's width, and gives way only where the window is too narrow for the
    // left columns at their least; the left columns get the rest.
    void inspectorWidth_data()
    {
        QTest::addColumn<double>("width");  // of the window's content
        QTest::addColumn<bool>("showsSidebar");
        QTest::addColumn<bool>("showsInspector");
        QTest::addColumn<double>("chosen");
        QTest::addColumn<double>("inspector");
        QTest::addColumn<double>("inspectorMaximum");
        QTest::newRow("the window at its least") << 1180.0 << true << true << 330.0 << 330.0 << 360.0;
        QTest::newRow("widened to its most at the window's least") << 1180.0 << true << true << 360.0 << 360.0 << 360.0;
        QTest::newRow("a wide window does not widen it") << 1920.0 << true << true << 330.0 << 330.0 << 360.0;
        QTest::newRow("narrowed to its least in a wide window") << 1920.0 << true << true << 310.0 << 310.0 << 360.0;
        QTest::newRow("given more than its most") << 1920.0 << true << true << 500.0 << 360.0 << 360.0;
        QTest::newRow("given less than its least") << 1920.0 << true << true << 100.0 << 310.0 << 360.0;
        // 1130 - 514 - 120 - 180 = 316, less than the chosen 360, so width and maximum both become
        // 316.
        QTest::newRow("a narrower window: it gives way") << 1130.0 << true << true << 360.0 << 316.0 << 316.0;
        // The same sum gives 186 here, so the inspector stops at 310 and the player area shrinks
        // instead.
        QTest::newRow("narrower still: at its least") << 1000.0 << true << true << 330.0 << 310.0 << 310.0;
        // The sidebar's 120 and one divider are free: 1000 - 507 - 180 = 313.
        QTest::newRow("no sidebar: the left columns need less") << 1000.0 << false << true << 330.0 << 313.0 << 313.0;
        QTest::newRow("hidden") << 1180.0 << true << false << 330.0 << 0.0 << 360.0;
    }
    void inspectorWidth()
    {
        QFETCH(double, width);
        QFETCH(bool, showsSidebar);
        QFETCH(bool, showsInspector);
        QFETCH(double, chosen);
        const WorkspaceColumnLayout layout =
            WorkspaceColumnLayout::compute(width, showsSidebar, showsInspector, 160, 260, chosen);
        QTEST(layout.inspectorWidth, "inspector");
        QTEST(layout.inspectorMaximum, "inspectorMaximum");
        // The inspector is settled first. The left columns must then come out as if the window
        // were narrower by its width, which the shorter compute works out for comparison.
        const WorkspaceColumnLayout left =
            WorkspaceColumnLayout::compute(width - layout.inspectorWidth, showsSidebar, 160, 260);
        QCOMPARE(layout.sidebarWidth, left.sidebarWidth);
        QCOMPARE(layout.cueListWidth, left.cueListWidth);
        // One divider for each left column shown; the inspector's edge takes no width in this sum.
        const double gaps = (showsSidebar ? 2 : 1) * WorkspaceColumnLayout::dividerWidth;
        const double playerArea = width - layout.inspectorWidth - layout.sidebarWidth - layout.cueListWidth - gaps;
        // An inspector already at its least cannot give way further, so the minimum is not
        // promised then. At 1000 with the sidebar the player area gets 1000 - 310 - 120 - 180 - 14
        // = 376.
        if (layout.inspectorWidth > WorkspaceColumnLayout::inspectorMinimumWidth || !showsInspector)
            QVERIFY(playerArea >= WorkspaceColumnLayout::playerAreaMinimumWidth);
    }

    // A drag follows the pointer from the width at its start, stops at the bounds, and the next
    // drag starts from where the last one left the width. In a narrow window the first movement
    // brings an out-of-range stored width into the range.
    void dividerDrag()
    {
        WidthResizeDivider divider;
        divider.resize(WidthResizeDivider::stripWidth, 300);
        divider.setWidth(200);
        divider.setAllowedRange(120, 260);
        QSignalSpy dragged(&divider, &WidthResizeDivider::widthDragged);

        QTest::mousePress(&divider, Qt::LeftButton, {}, QPoint(3, 100));
        QTest::mouseMove(&divider, QPoint(103, 100));
        // The pointer went 100 to the right: 200 + 100 = 300, cut to 260.
        QCOMPARE(divider.width(), 260.0);
        QTest::mouseMove(&divider, QPoint(-27, 100));
        // Measured from the press at 3, not from the last move: -27 is 30 to its left, and 200 -
        // 30 = 170. Taking the last step of 130 off the cut 260 would give 130.
        QCOMPARE(divider.width(), 170.0);
        QCOMPARE(divider.drag().dragStartWidth(), std::optional<double>(200));
        QTest::mouseRelease(&divider, Qt::LeftButton, {}, QPoint(-27, 100));
        QCOMPARE(divider.drag().dragStartWidth(), std::nullopt);
        // One signal for each of the two moves; press and release add none.
        QCOMPARE(dragged.count(), 2);
        QCOMPARE(dragged.last().first().toDouble(), 170.0);

        QTest::mousePress(&divider, Qt::LeftButton, {}, QPoint(3, 100));
        QTest::mouseMove(&divider, QPoint(-200, 100));
        // 170 - 203 is negative, so the width stops at the lower bound.
        QCOMPARE(divider.width(), 120.0);
        QTest::mouseRelease(&divider, Qt::LeftButton, {}, QPoint(-200, 100));

        divider.setWidth(500);
        divider.setAllowedRange(120, 156);
        QTest::mousePress(&divider, Qt::LeftButton, {}, QPoint(3, 100));
        QTest::mouseMove(&divider, QPoint(2, 100));
        // One point to the left of 500 is still far above 156 and is cut to it. A drag begun from
        // an already cut 156 would end at 155.
        QCOMPARE(divider.width(), 156.0);
        QTest::mouseRelease(&divider, Qt::LeftButton, {}, QPoint(2, 100));
    }

    void rowNumbers_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QString>("number");
        QTest::newRow("first") << 0 << 5 << "01";
        QTest::newRow("tenth") << 9 << 10 << "10";
        QTest::newRow("hundredth") << 99 << 100 << "100";
        QTest::newRow("in a list of thousands") << 4 << 1200 << "05";
    }
    // Numbers have at least two digits, and the number column fits the widest number of the list
    // so that "100" is never cut and the colour bars stay in line.
    void rowNumbers()
    {
        QFETCH(int, index);
        QFETCH(int, rowCount);
        QFETCH(QString, number);
        QCOMPARE(CueRowLayout::numberText(index), number);
        const TabularDigitText digits(SystemFont::font(CueRowLayout::detailFontSize, QFont::Medium));
        // Zeros stand in for the real digits, which counts on TabularDigitText giving digits one
        // common width.
        const QString widest(CueRowLayout::numberDigits(rowCount), QLatin1Char('0'));
        const CueRowLayout layout =
            CueRowLayout::compute(QRectF(0, 0, 260, CueRowLayout::rowHeight), digits.width(widest), 40, 80, false);
        QVERIFY(layout.number.width() >= digits.width(number));
        QVERIFY(layout.colorBar.left() >= layout.number.right() + CueRowLayout::spacing);
    }

    // The name gives way to the length and the playing icon: it is cut, never drawn under them.
    void rowParts_data()
    {
        QTest::addColumn<double>("nameWidth");
        QTest::addColumn<bool>("isPlaying");
        QTest::newRow("short name") << 40.0 << false;
        QTest::newRow("short name, playing") << 40.0 << true;
        QTest::newRow("long name") << 900.0 << false;
        QTest::newRow("long name, playing") << 900.0 << true;
    }
    void rowParts()
    {
        QFETCH(double, nameWidth);
        QFETCH(bool, isPlaying);
        // The row starts at 52 so that a part placed without regard to the row's top is noticed.
        const QRectF row(0, 52, 260, CueRowLayout::rowHeight);
        const CueRowLayout layout = CueRowLayout::compute(row, 18, 40, nameWidth, isPlaying);
        QCOMPARE(layout.colorBar.size(), QSizeF(7, 42));
        QCOMPARE(layout.colorBar.center().y(), row.center().y());
        QCOMPARE(layout.length.right(), row.right() - CueRowLayout::horizontalPadding);
        QCOMPARE(layout.playingIcon.isEmpty(), !isPlaying);
        // The playing icon follows the name, so its right edge is the one that must clear the
        // length.
        const double nameEnd = isPlaying ? layout.playingIcon.right() : layout.name.right();
        QVERIFY(nameEnd <= layout.length.left() - CueRowLayout::spacing + 1e-9);
        // The file name's width measures the room for the name, and playing takes 23 of it. A name
        // of 40 keeps its width; one of 900 is cut to that room.
        QCOMPARE(layout.name.width(), std::min(nameWidth, layout.fileName.width() - (isPlaying ? 23.0 : 0.0)));
        QVERIFY(layout.fileName.top() >= layout.name.bottom());
        QVERIFY(layout.fileName.bottom() <= row.bottom());
    }
};

QTEST_MAIN(WorkspaceLayoutTest)
#include "tst_workspace_layout.moc"
