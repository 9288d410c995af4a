// The clock window: its colours and their persistence, the layout from the window size, the
// once-a-second redraw, and the show / hide / full-screen sequences of its controller. Real widgets
// on the offscreen platform; the only double is the scheduler, which the tests move on by hand.
#include "CurrentClockWindowController.h"
#include "FullscreenClockColor.h"
#include "FullscreenClockColorButton.h"
#include "FullscreenClockColorSetting.h"
#include "FullscreenClockLayout.h"
#include "FullscreenClockView.h"
#include "ManualScheduler.h"
#include "RollingDigitTransition.h"
#include "TabularDigitText.h"

#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace quorvel::ui;

namespace {

// Builds the colour from floats because QColor keeps 16 bits per channel: a level such as 0.45 has
// no exact 8-bit form, and a rounded one would fail the comparisons.
QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

// Counts the events of one type that reach a widget.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type)
        : m_type(type)
    {
        // The filter sits on the target alone, so events of its child widgets are not counted. Qt
        // drops the filter when the counter is destroyed, which lets a test keep it as a local.
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        // Returning false passes the event on; true would swallow it and the widget would no
        // longer paint or react.
        return false;
    }

private:
    QEvent::Type m_type;
};

// Counts how often a window goes into full screen.
class FullscreenEntryCounter : public QObject {
public:
    explicit FullscreenEntryCounter(QWidget* window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event arrives after the state has changed, so oldState() gives the state before and
        // isFullScreen() the state after. Both are needed: a change that starts or ends elsewhere,
        // such as leaving full screen, must not count.
        if (event->type() == QEvent::WindowStateChange &&
            !static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowFullScreen) &&
            static_cast<QWidget*>(watched)->isFullScreen())
            ++count;
        return false;
    }
};

// Collects the regions of the paint events that reach a widget.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* target) { target->installEventFilter(this); }
    int count = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            // Adds up the regions in the widget's own coordinates, so the result covers everything
            // painted since the recorder was installed, whatever the number of events.
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// The smallest rectangle holding every pixel that differs between two pictures of one size.
QRect differingArea(const QImage& a, const QImage& b)
{
    // A null rectangle united with another gives the other, so the first differing pixel sets the
    // area. Equal pictures leave it empty, and callers test that with isEmpty().
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

// Counts exact matches, ignoring alpha. Rows are read as 32-bit pixels, so the image must be in a
// 32-bit format; the caller converts to Format_RGB32 first.
int countPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
}

// Gives the position of the checked button, -1 for none and -2 for several. Once -2 is set it
// stays, because a further checked button no longer finds -1.
int checkedButtonIndex(const FullscreenClockView& view)
{
    const std::vector<FullscreenClockColorButton*> buttons = view.colorButtons();
    int index = -1;
    for (int i = 0; i < int(buttons.size()); ++i)
        if (buttons[i]->isChecked())
            index = index == -1 ? i : -2;  // -2: more than one
    return index;
}

} // namespace

// Qt Test runs init() and cleanup() around every data row as well as every plain test, so each
// starts with an empty settings file. The scheduler is the exception: one object serves the whole
// run.
class FullscreenClockTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QSettings> m_settings;
    // Its time is never set back, so tests measure from now() or from the creation of their own
    // objects. The pendingCount() checks see the whole scheduler and therefore rely on earlier
    // tests having left nothing pending.
    ManualScheduler m_scheduler;

    // Each call makes a separate QSettings object on the same file, which is how a test reads back
    // what another object has written.
    std::unique_ptr<QSettings> openSettings() const
    {
        return std::make_unique<QSettings>(m_folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    }

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // Removes the colour a previous test or row stored; this has to come before the settings
        // are opened, or the old value could be read in.
        QFile::remove(m_folder.filePath(QStringLiteral("settings.ini")));
        m_settings = openSettings();
    }

    // Runs after the test function has returned, so the views and controllers that were given a
    // reference to these settings are already gone.
    void cleanup() { m_settings.reset(); }

    // ---- colours ----

    void colourOptions_data()
    {
        // The index into allCases, which is also the order of the buttons in the picker.
        QTest::addColumn<int>("pickerIndex");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("ring");
        QTest::newRow("white") << 0 << "white" << "白" << grey(1) << grey(0.45);
        QTest::newRow("red") << 1 << "red" << "赤" << QColor::fromRgbF(0.72f, 0.08f, 0.10f) << grey(0.82);
        QTest::newRow("blue") << 2 << "blue" << "青" << QColor::fromRgbF(0.05f, 0.25f, 0.58f) << grey(0.82);
        QTest::newRow("green") << 3 << "green" << "緑" << QColor(0x39, 0xC8, 0x4A) << grey(0.82);
        QTest::newRow("black") << 4 << "black" << "黒" << grey(0) << grey(1);
    }

    void colourOptions()
    {
        QFETCH(int, pickerIndex);
        QFETCH(QString, raw);
        QFETCH(QString, name);
        QFETCH(QColor, text);
        QFETCH(QColor, ring);
        // One colour is checked in both directions, to its stored string and back, so a string
        // changed on one side alone fails here. The two texts at the end are built from the picker
        // name, as in 文字色：白.
        const FullscreenClockColor color = FullscreenClockColors::allCases[pickerIndex];
        QCOMPARE(FullscreenClockColors::rawValue(color), raw);
        QCOMPARE(FullscreenClockColors::fromRawValue(raw), color);
        QCOMPARE(FullscreenClockColors::pickerName(color), name);
        QCOMPARE(FullscreenClockColors::textColor(color), text);
        QCOMPARE(FullscreenClockColors::selectedRingColor(color), ring);
        QCOMPARE(FullscreenClockColors::helpText(color), "文字色：" + name);
        QCOMPARE(FullscreenClockColors::accessibleName(color), "文字色を" + name + "に変更");
    }

    // What the window shows for a stored string, with and without a view: the colours, the
    // picker's marked button, and the pixels of a rendering.
    void storedColour_data()
    {
        // An invalid QVariant stands for a key that was never written, which differs from a key
        // holding a string that names no colour.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("checkedButton");
        QTest::newRow("nothing stored") << QVariant() << grey(1) << grey(0) << 0;
        QTest::newRow("white") << QVariant("white") << grey(1) << grey(0) << 0;
        QTest::newRow("red") << QVariant("red") << QColor::fromRgbF(0.72f, 0.08f, 0.10f) << grey(0) << 1;
        QTest::newRow("green") << QVariant("green") << QColor(57, 200, 74) << grey(0) << 3;
        QTest::newRow("black on light grey") << QVariant("black") << grey(0) << grey(0.92) << 4;
        // A string that names no colour falls back to white on black but marks no button, whereas
        // a missing key counts as a choice of white and marks button 0. The next row shows that
        // matching is case-sensitive.
        QTest::newRow("unknown") << QVariant("purple") << grey(1) << grey(0) << -1;
        QTest::newRow("other case") << QVariant("Black") << grey(1) << grey(0) << -1;
        QTest::newRow("empty") << QVariant("") << grey(1) << grey(0) << -1;
    }

    void storedColour()
    {
        QFETCH(QVariant, stored);
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(int, checkedButton);
        // Written before the setting object is made, so that its first read already finds the
        // value.
        if (stored.isValid())
            m_settings->setValue(FullscreenClockColors::settingsKey, stored);

        FullscreenClockColorSetting setting(*m_settings);
        FullscreenClockView view(setting, m_scheduler);
        view.resize(960, 540);
        // The selected string is reported as stored, even when unknown: "purple" comes back as
        // "purple" although the colours shown are those of white.
        QCOMPARE(view.selectedColor(), stored.isValid() ? stored.toString() : QStringLiteral("white"));
        QCOMPARE(view.textColor(), text);
        QCOMPARE(view.backgroundColor(), background);
        QCOMPARE(checkedButtonIndex(view), checkedButton);

        // grab() renders the view without showing it. The conversion gives opaque 32-bit pixels,
        // which both countPixels() and the comparisons with rgb() need.
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.pixel(4, 4), background.rgb());
        QCOMPARE(image.pixel(image.width() / 2, 4), background.rgb());
        // The large time is drawn at full opacity: its strokes are solid text colour.
        QVERIFY2(countPixels(image, text.rgb()) > 2000, qPrintable(QString::number(countPixels(image, text.rgb()))));
    }

    void choosingAColourIsStoredSharedAndReadBack()
    {
        {
            // The inner scope ends the controller and both views before the settings are reset
            // below; they were built on a reference to those settings. The second view goes first,
            // ahead of the controller that lends it the colour setting.
            CurrentClockWindowController controller(*m_settings, m_scheduler);
            controller.showFullscreen();
            auto* first = qobject_cast<FullscreenClockView*>(controller.window());
            QVERIFY(first);
            // Takes the controller's own setting object instead of a new one on the same file;
            // sharing it is what lets a click in one view reach the other at once.
            FullscreenClockView second(controller.colorSetting(), m_scheduler);

            FullscreenClockColorButton* red = first->colorButtons()[1];
            QTest::mouseClick(red, Qt::LeftButton, {}, red->rect().center());
            QCOMPARE(m_settings->value(FullscreenClockColors::settingsKey).toString(), QStringLiteral("red"));
            QCOMPARE(checkedButtonIndex(*first), 1);
            QCOMPARE(checkedButtonIndex(second), 1);
            QCOMPARE(second.textColor(), QColor::fromRgbF(0.72f, 0.08f, 0.10f));

            // Clicking the chosen colour again keeps it chosen.
            QTest::mouseClick(red, Qt::LeftButton, {}, red->rect().center());
            QCOMPARE(checkedButtonIndex(*first), 1);

            // The choice goes the other way now, from the second view to the first. This test
            // never shows the second view; the click is delivered straight to its button.
            FullscreenClockColorButton* black = second.colorButtons()[4];
            QTest::mouseClick(black, Qt::LeftButton, {}, black->rect().center());
            QCOMPARE(checkedButtonIndex(*first), 4);
            QCOMPARE(first->backgroundColor(), grey(0.92));
        }
        m_settings.reset();  // written to disk

        // Declared ahead of the controller, so it is destroyed after it. The controller then has
        // nothing but the file to learn the colour from.
        const std::unique_ptr<QSettings> reopened = openSettings();
        CurrentClockWindowController controller(*reopened, m_scheduler);
        controller.showFullscreen();
        auto* view = qobject_cast<FullscreenClockView*>(controller.window());
        QCOMPARE(view->selectedColor(), QStringLiteral("black"));
        QCOMPARE(checkedButtonIndex(*view), 4);
    }

    void pickerButtonsSayWhatTheyDo()
    {
        FullscreenClockColorSetting setting(*m_settings);
        FullscreenClockView view(setting, m_scheduler);
        view.resize(960, 540);
        view.show();
        const std::vector<FullscreenClockColorButton*> buttons = view.colorButtons();
        QCOMPARE(int(buttons.size()), 5);
        // Worked out apart from the view for the same 960 × 540, so the loop compares the placed
        // buttons with the layout's own numbers.
        const FullscreenClockLayout layout(QSizeF(960, 540));
        for (int i = 0; i < 5; ++i) {
            const FullscreenClockColor color = FullscreenClockColors::allCases[i];
            QCOMPARE(buttons[i]->color(), color);
            QCOMPARE(buttons[i]->toolTip(), FullscreenClockColors::helpText(color));
            QCOMPARE(buttons[i]->accessibleName(), FullscreenClockColors::accessibleName(color));
            // Goes through QRectF because QRect::center() works in whole pixels: a button 34 wide
            // at x 704 would give 720, while the middle of the disc is 721.
            QCOMPARE(QRectF(buttons[i]->geometry()).center(), layout.colorButton(i).center());
        }
        // A click outside the disc (in the widget's corner) chooses nothing.
        QTest::mouseClick(buttons[2], Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(view.selectedColor(), QStringLiteral("white"));
    }

    // ---- layout ----

    void layoutFromWindowSize_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("title");
        QTest::addColumn<double>("date");
        QTest::addColumn<double>("time");
        // The rows fit fixed shares of the height between limits: spacing 2.5 % and at least 14,
        // title 6 % within 24 to 46, date 9 % within 34 to 72. At 540 high that is 13.5 raised to
        // 14, then 32.4 and 48.6.
        QTest::newRow("first window") << QSizeF(960, 540) << 14.0 << 32.4 << 48.6 << 960 / 5.25;
        QTest::newRow("full HD") << QSizeF(1920, 1080) << 27.0 << 46.0 << 72.0 << 1920 / 5.25;
        QTest::newRow("tiny: floors") << QSizeF(300, 200) << 14.0 << 24.0 << 34.0 << 72.0;
        // The time takes the smaller of width / 5.25 and 43 % of the height, but at least 72. Here
        // 3000 / 5.25 is about 571 and 0.43 × 400 = 172, so the height wins; at 600 × 1400 the
        // width does.
        QTest::newRow("wide: height decides") << QSizeF(3000, 400) << 14.0 << 24.0 << 36.0 << 172.0;
        QTest::newRow("tall: width decides") << QSizeF(600, 1400) << 35.0 << 46.0 << 72.0 << 600 / 5.25;
        // A window without a size still gets usable font sizes, because the lower limits apply.
        QTest::newRow("empty") << QSizeF(0, 0) << 14.0 << 24.0 << 34.0 << 72.0;
    }

    void layoutFromWindowSize()
    {
        QFETCH(QSizeF, window);
        QFETCH(double, spacing);
        QFETCH(double, title);
        QFETCH(double, date);
        QFETCH(double, time);
        const FullscreenClockLayout layout(window);
        QCOMPARE(layout.stackSpacing(), spacing);
        QCOMPARE(layout.titleFontSize(), title);
        QCOMPARE(layout.dateFontSize(), date);
        QCOMPARE(layout.timeFontSize(), time);
    }

    void timeShrinksToHalfAtMost_data()
    {
        QTest::addColumn<double>("naturalWidth");
        QTest::addColumn<double>("scale");
        QTest::newRow("fits") << 700.0 << 1.0;
        QTest::newRow("exactly fits") << 960.0 << 1.0;
        // The scale is the window width over the natural width, 960 / 1200 = 0.8, held within 0.5
        // and 1. A text 4000 wide would need 0.24 and gets 0.5.
        QTest::newRow("shrinks") << 1200.0 << 0.8;
        QTest::newRow("half") << 1920.0 << 0.5;
        QTest::newRow("no further than half") << 4000.0 << 0.5;
    }

    void timeShrinksToHalfAtMost()
    {
        QFETCH(double, naturalWidth);
        QFETCH(double, scale);
        QCOMPARE(FullscreenClockLayout(QSizeF(960, 540)).timeScaleToFit(naturalWidth), scale);
    }

    void stackIsCentredAndPickerSitsInTheCorner()
    {
        const FullscreenClockLayout layout(QSizeF(960, 540));
        // The arguments are the heights of title, date and time. With the gap of 14 each line
        // starts where the last one ended: 71 + 40 + 14 = 125, then 125 + 70 + 14 = 209.
        const std::array<QRectF, 3> lines = layout.stackLines(40, 70, 260);
        QCOMPARE(lines[0], QRectF(0, 71, 960, 40));  // (540 - 370 - 2 × 14) / 2
        QCOMPARE(lines[1], QRectF(0, 125, 960, 70));
        QCOMPARE(lines[2], QRectF(0, 209, 960, 260));
        // Equal space above and below: 540 - 469 = 71. QRectF::bottom() is the true lower edge,
        // without the one-pixel offset of QRect.
        QCOMPARE(540 - lines[2].bottom(), lines[0].top());

        // The panel keeps 28 from the right and bottom edges. Its width is five discs of 34, four
        // gaps of 12 and 10 of padding at both ends: 170 + 48 + 20 = 238; its height is 34 + 20 =
        // 54.
        QCOMPARE(layout.pickerPanel(), QRectF(960 - 28 - 238, 540 - 28 - 54, 238, 54));
        QCOMPARE(layout.colorButton(0), QRectF(704, 468, 34, 34));
        // Discs repeat every 34 + 12 = 46 pixels, starting 10 inside the panel's left edge at 694.
        QCOMPARE(layout.colorButton(4), QRectF(704 + 4 * 46, 468, 34, 34));
        QCOMPARE(layout.colorButton(4).right() + 10 + 28, 960.0);
    }

    // ---- texts and redraw ----

    void timeAndDateTexts_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<QString>("dateText");
        // Hours, minutes and seconds are padded to two digits on a 24-hour clock; month and day
        // are not padded, so the date changes length during the year.
        QTest::newRow("morning, single digits") << QDateTime(QDate(2026, 1, 5), QTime(7, 8, 9)) << "07:08:09"
                                                << "2026年1月5日";
        QTest::newRow("evening, last second of the year")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << "23:59:59" << "2026年12月31日";
        QTest::newRow("midnight") << QDateTime(QDate(2027, 10, 1), QTime(0, 0, 0)) << "00:00:00" << "2027年10月1日";
    }

    void timeAndDateTexts()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, timeText);
        QFETCH(QString, dateText);
        QCOMPARE(FullscreenClockView::timeText(time), timeText);
        QCOMPARE(FullscreenClockView::dateText(time), dateText);
    }

    void digitsTakeEqualWidth()
    {
        QFont font(QStringLiteral("Noto Sans CJK JP"));
        font.setPixelSize(183);
        font.setBold(true);
        const TabularDigitText text(font);
        const QFontMetricsF metrics(font);
        // The digit cell must be at least as wide as the widest digit, or neighbouring digits
        // would overlap.
        for (QChar digit : QStringLiteral("0123456789"))
            QVERIFY(metrics.horizontalAdvance(digit) <= text.digitAdvance());
        // In many fonts 1 is narrower than 0; equal cells keep the line from shifting sideways as
        // the seconds change.
        QCOMPARE(text.width(QStringLiteral("11:11:11")), text.width(QStringLiteral("00:00:00")));
        QCOMPARE(text.width(QStringLiteral("2026年1月1日")), text.width(QStringLiteral("2026年8月9日")));
        // Characters other than digits keep their natural width: four digit cells plus one plain
        // colon.
        QCOMPARE(text.width(QStringLiteral("19:47")), 4 * text.digitAdvance() + metrics.horizontalAdvance(u':'));
    }

    void redrawsOncePerSecondFromCreationWhenTheSecondChanges()
    {
        QDateTime now(QDate(2026, 12, 15), QTime(9, 30, 0, 400));
        FullscreenClockColorSetting setting(*m_settings);
        m_scheduler.advance(0.37);  // the view's second does not start at a round time
        // The view reads the time of day from this function and its ticks from the scheduler.
        // Because now is captured by reference, the test can move the two apart.
        FullscreenClockView view(setting, m_scheduler, [&] { return now; });
        view.resize(960, 540);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Lets the paints caused by showing the window finish, so that the counter installed next
        // starts from a quiet view.
        QTest::qWait(20);
        EventCounter paints(&view, QEvent::Paint);
        QCOMPARE(view.shownTime(), now);

        // 00.400 + 0.500 = 00.900, so the tick finds the same second. It must neither repaint nor
        // take over the new time: shownTime() still says .400.
        now = now.addMSecs(500);  // same second
        m_scheduler.advance(1.0);
        QTest::qWait(20);
        QCOMPARE(paints.count, 0);
        QCOMPARE(view.shownTime().time(), QTime(9, 30, 0, 400));

        now = now.addMSecs(300);  // 09:30:01.200
        // Ticks are due at whole seconds after the view's creation. The time of day has already
        // reached the next second here, yet the view waits for its own tick, 0.001 later.
        m_scheduler.advance(0.999);
        QTest::qWait(20);
        QCOMPARE(paints.count, 0);  // the tick is not due yet
        m_scheduler.advance(0.001);
        // The repaint is delivered by the event loop, hence the waiting form. The scheduler stands
        // still meanwhile, so the rolling digit asks for no more frames and the count stays at
        // one.
        QTRY_COMPARE(paints.count, 1);
        QCOMPARE(view.shownTime(), now);
        QCOMPARE(FullscreenClockView::timeText(view.shownTime()), QStringLiteral("09:30:01"));
    }

    // ---- rolling digits ----

    void rollingChange_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<int>>("rolling");
        QTest::addColumn<bool>("wholeText");
        QTest::newRow("next second") << "09:30:01" << "09:30:02" << QList<int>{7} << false;
        // Positions are indexes into the text: in 09:30:09 the colons are 2 and 5, and the seconds
        // 6 and 7. Both change here, 0 to 1 and 9 to 0.
        QTest::newRow("next ten seconds") << "09:30:09" << "09:30:10" << QList<int>{6, 7} << false;
        QTest::newRow("next hour") << "09:59:59" << "10:00:00" << QList<int>{0, 1, 3, 4, 6, 7} << false;
        // The day is written 01 to keep both texts equally long. Position 8 holds a 1 in both and
        // does not roll.
        QTest::newRow("next month, same length") << "2026年1月31日" << "2026年2月01日" << QList<int>{5, 7} << false;
        // With different lengths the positions no longer line up, so the whole text rolls and the
        // list of positions is empty.
        QTest::newRow("day gains a digit") << "2026年9月9日" << "2026年9月10日" << QList<int>{} << true;
    }
    void rollingChange()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<int>, rolling);
        QFETCH(bool, wholeText);
        RollingDigitTransition roll(from);
        // Before the first change the transition counts as finished: not rolling, with progress 1.
        QVERIFY(!roll.isRolling(10));
        QCOMPARE(roll.progress(10), 1.0);
        roll.change(to, 10);
        QCOMPARE(roll.text(), to);
        QCOMPARE(roll.previousText(), from);
        // begin() and end() come from two separate calls, so this needs rollingPositions() to
        // return a reference to one stored vector; two copies would give iterators that do not
        // belong together.
        QCOMPARE(QList<int>(roll.rollingPositions().begin(), roll.rollingPositions().end()), rolling);
        QCOMPARE(roll.rollsWholeText(), wholeText);

        // At the start the old text sits in place, at the end the new one; between, the old one
        // has moved up and faded as far as the new one has come up from below and shown.
        QCOMPARE(roll.outgoing(10).offset, 0.0);
        QCOMPARE(roll.incoming(10).offset, 1.0);
        QCOMPARE(roll.incoming(10).opacity, 0.0);
        double lastProgress = 0;
        // Samples strictly between start and end, so progress must rise at every step and stay
        // below 1 whatever curve it follows.
        for (double t = 0.05; t < RollingDigitTransition::duration; t += 0.05) {
            QVERIFY(roll.isRolling(10 + t));
            const double progress = roll.progress(10 + t);
            QVERIFY(progress > lastProgress && progress < 1);
            lastProgress = progress;
            const RollingDigitTransition::Layer out = roll.outgoing(10 + t);
            const RollingDigitTransition::Layer in = roll.incoming(10 + t);
            QCOMPARE(out.offset, -progress);
            QCOMPARE(in.offset, 1 - progress);
            QCOMPARE(out.opacity + in.opacity, 1.0);
        }
        // The end point itself no longer counts as rolling; otherwise a view drawing frames while
        // isRolling() holds would ask for one too many.
        QVERIFY(!roll.isRolling(10 + RollingDigitTransition::duration));
        QCOMPARE(roll.incoming(10 + RollingDigitTransition::duration).offset, 0.0);
        QCOMPARE(roll.outgoing(10 + RollingDigitTransition::duration).opacity, 0.0);
    }

    // A change arriving while one still rolls starts from the text being rolled to; the same text
    // again starts nothing.
    void changesFollowEachOther()
    {
        RollingDigitTransition roll(QStringLiteral("09:30:08"));
        roll.change(QStringLiteral("09:30:09"), 5);
        roll.change(QStringLiteral("09:30:10"), 5.1);
        QCOMPARE(roll.previousText(), QStringLiteral("09:30:09"));
        QCOMPARE(roll.rollingPositions(), (std::vector<qsizetype>{6, 7}));
        // The second change restarts the roll at its own time, 5.1, instead of carrying on from 5.
        QCOMPARE(roll.progress(5.1), 0.0);
        roll.change(QStringLiteral("09:30:10"), 5.2);
        // A restart at 5.2 would give progress 0 here; a value above it shows that the roll begun
        // at 5.1 goes on.
        QVERIFY(roll.progress(5.2) > 0);
        QCOMPARE(roll.previousText(), QStringLiteral("09:30:09"));
    }

    // In the window the changed digit rolls over several frames of the scheduler, and those
    // frames paint its cell only: no pixel of the characters that stay is painted again.
    void changedDigitsRollInTheirCellsOnly()
    {
        QDateTime now(QDate(2026, 12, 15), QTime(9, 30, 1, 400));
        FullscreenClockColorSetting setting(*m_settings);
        FullscreenClockView view(setting, m_scheduler, [&] { return now; });
        view.resize(960, 540);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(20);
        const QImage before = view.grab().toImage();

        // Installed after the first grab, since grabbing paints the whole view and would fill the
        // recorded region.
        PaintRecorder paints(&view);
        now = now.addSecs(1);
        m_scheduler.advance(1.0);
        // From 09:30:01 to 09:30:02 the last character alone changes, index 7.
        QCOMPARE(view.timeTransition().rollingPositions(), std::vector<qsizetype>{7});
        const double start = m_scheduler.now();
        int framesPainted = 0;
        // The frames run on the scheduler; each is painted before the next.
        while (m_scheduler.now() - start < RollingDigitTransition::duration + 0.1) {
            m_scheduler.advance(FullscreenClockView::frameInterval);
            // Gives the event loop a turn to deliver the paint. Without it, updates of several
            // frames would merge into one paint event and the count below would fall short.
            QTest::qWait(1);
            framesPainted = paints.count;
        }
        QVERIFY(framesPainted >= 5);
        QCOMPARE(m_scheduler.pendingCount(), 1);  // the frames have stopped; the once-a-second tick stays
        view.removeEventFilter(&paints);  // grabbing paints the whole view
        const QImage after = view.grab().toImage();
        QCOMPARE(FullscreenClockView::timeText(view.shownTime()), QStringLiteral("09:30:02"));

        const QRect changedInk = differingArea(before, after);
        QVERIFY(!changedInk.isEmpty());
        // Sets image pixels against widget coordinates; the two agree at a device pixel ratio of
        // 1.
        QVERIFY(paints.painted.boundingRect().contains(changedInk));
        const QColor background = view.backgroundColor();
        // Along the rows of the time's ink (the picker panel lies lower).
        for (const QRect& rect : paints.painted) {
            // Looks at painted pixels that held ink before the change and lie left or right of the
            // changed digit. Finding one means a neighbour was repainted. QRect's bottom() and
            // right() lie inside the rectangle, hence the <= in both loops.
            for (int y = std::max(rect.top(), changedInk.top()); y <= std::min(rect.bottom(), changedInk.bottom()); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    if (QColor(before.pixel(x, y)) != background && (x < changedInk.left() || x > changedInk.right()))
                        QFAIL(qPrintable(QStringLiteral("repainted ink of a digit that stayed at %1,%2").arg(x).arg(y)));
        }

        // Halfway through the next change the cell shows neither digit at rest.
        now = now.addSecs(1);
        // Steps frame by frame because the next tick depends on when the view was made. The roll
        // may have begun up to one frame before this loop notices it, so the progress below is
        // checked against a range, not one value.
        while (!view.timeTransition().isRolling(m_scheduler.now()))
            m_scheduler.advance(FullscreenClockView::frameInterval);
        m_scheduler.advance(RollingDigitTransition::duration / 2);
        const double progress = view.timeTransition().progress(m_scheduler.now());
        QVERIFY(progress > 0.2 && progress < 0.8);
        const QImage middle = view.grab().toImage();
        m_scheduler.advance(RollingDigitTransition::duration);
        const QImage settled = view.grab().toImage();
        QCOMPARE(FullscreenClockView::timeText(view.shownTime()), QStringLiteral("09:30:03"));
        // Compared with both resting pictures, 02 before the roll and 03 after it; being unlike
        // one of them alone would not prove a picture in between.
        QVERIFY(!differingArea(middle, after).isEmpty());
        QVERIFY(!differingArea(middle, settled).isEmpty());
    }

    // ---- the window and its controller ----

    void firstShowMakesTheWindowThenEntersFullScreen()
    {
        // Making the controller creates no window, and hiding must not create one either; the
        // first show does.
        CurrentClockWindowController controller(*m_settings, m_scheduler);
        QCOMPARE(controller.window(), nullptr);
        controller.hideFullscreen();  // nothing to hide yet
        QCOMPARE(controller.window(), nullptr);

        controller.showFullscreen();
        QWidget* window = controller.window();
        QVERIFY(window);
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), QStringLiteral("現在時刻"));
        // The window first appears at its normal size, with full screen still to come after the
        // delay.
        QCOMPARE(window->size(), QSize(960, 540));
        QCOMPARE(window->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(window->isVisible());
        QVERIFY(!window->isFullScreen());
        const QRect available = window->screen()->availableGeometry();
        // Compares the outer frame, title bar included, with the part of the screen left free by
        // system bars. The tolerance allows for the frame's own size.
        QVERIFY(qAbs(window->frameGeometry().center().x() - available.center().x()) <= 20);
        QVERIFY(qAbs(window->frameGeometry().center().y() - available.center().y()) <= 40);

        // Full screen is due 0.15 s after the show; 0.149 is just short of it and the next 0.001
        // reaches it.
        m_scheduler.advance(0.149);
        QVERIFY(!window->isFullScreen());
        m_scheduler.advance(0.001);
        QVERIFY(window->isFullScreen());
        // The platform window went full screen too, not only the widget's flag.
        QVERIFY(window->windowHandle()->windowStates().testFlag(Qt::WindowFullScreen));
        // The new geometry may arrive in later events, so the check repeats until it holds or
        // times out.
        QTRY_COMPARE(window->geometry(), window->screen()->geometry());
    }

    // Each step: show, hide, toggle, esc (the user leaves full screen), close (the close button),
    // or +seconds on the scheduler.
    void sequences_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<int>("fullScreenEntries");
        // The last column counts entries into full screen, which tells a window that stayed there
        // from one that left and came back: both end with the same flags.
        QTest::newRow("show") << "show +1" << true << true << 1;
        // Hiding must also cancel the entry that is still waiting, or the window would go full
        // screen at 0.15 s although it was hidden.
        QTest::newRow("show and hide within the delay") << "show +0.1 hide +1" << false << false << 0;
        QTest::newRow("toggle twice quickly") << "toggle +0.05 toggle +1" << false << false << 0;
        QTest::newRow("hide in full screen leaves it, then hides") << "show +1 hide" << false << false << 1;
        QTest::newRow("toggle in full screen") << "show +1 toggle +1" << false << false << 1;
        QTest::newRow("user leaves full screen, window stays") << "show +1 esc +1" << true << false << 1;
        // Escape acts only on a window already in full screen; earlier it leaves the waiting entry
        // alone, and the window still enters.
        QTest::newRow("escape before full screen changes nothing") << "show +0.1 esc +1" << true << true << 1;
        // The first show alone would enter at 0.15 s. The second, at 0.1 s, moves that to 0.25 s,
        // so at 0.2 s the window is still normal; the next row goes on to 0.25 s and past it.
        QTest::newRow("a second show restarts the delay") << "show +0.1 show +0.1" << true << false << 0;
        QTest::newRow("... and enters once") << "show +0.1 show +0.1 +0.05 +1" << true << true << 1;
        QTest::newRow("show while full screen stays") << "show +1 show +1" << true << true << 1;
        QTest::newRow("shown again after hiding") << "show +1 hide +1 show +1" << true << true << 2;
        // toggle() goes by whether the window is visible, not by full screen: after Escape the
        // window is still visible, so it is hidden.
        QTest::newRow("toggle after user exit hides") << "show +1 esc toggle +1" << false << false << 1;
        QTest::newRow("closed before the delay") << "show +0.1 close +1" << false << false << 0;
        // Closing by the button counts as hiding, so the next toggle shows the same window again
        // and it enters full screen a second time.
        QTest::newRow("closed, toggled back") << "show +1 esc close toggle +1" << true << true << 2;
        QTest::newRow("hide twice") << "show +1 hide hide +1" << false << false << 1;
    }

    void sequences()
    {
        QFETCH(QString, steps);
        QFETCH(bool, visible);
        QFETCH(bool, fullScreen);
        QFETCH(int, fullScreenEntries);

        CurrentClockWindowController controller(*m_settings, m_scheduler);
        // The counter can be installed only once the window exists, after the first step. It
        // misses nothing, because the entry into full screen comes 0.15 s later on the scheduler.
        std::unique_ptr<FullscreenEntryCounter> entries;
        QWidget* firstWindow = nullptr;
        for (const QString& step : steps.split(u' ')) {
            if (step == u"show")
                controller.showFullscreen();
            else if (step == u"hide")
                controller.hideFullscreen();
            else if (step == u"toggle")
                controller.toggle();
            else if (step == u"esc")
                QTest::keyClick(controller.window(), Qt::Key_Escape);
            else if (step == u"close")
                QVERIFY(controller.window()->close());
            else if (step.startsWith(u'+'))
                m_scheduler.advance(step.mid(1).toDouble());
            else
                QFAIL(qPrintable("unknown step " + step));
            if (!firstWindow && controller.window()) {
                firstWindow = controller.window();
                entries = std::make_unique<FullscreenEntryCounter>(firstWindow);
            }
            QCOMPARE(controller.window(), firstWindow);  // one window, reused
        }
        QCOMPARE(controller.window()->isVisible(), visible);
        QCOMPARE(controller.window()->isFullScreen(), fullScreen);
        QCOMPARE(entries->count, fullScreenEntries);
    }

    void aPendingEntryOutlivingItsControllerDoesNothing()
    {
        auto controller = std::make_unique<CurrentClockWindowController>(*m_settings, m_scheduler);
        controller->showFullscreen();
        // Destroyed while the entry is still waiting. Advancing past the 0.15 s then checks that
        // nothing left on the scheduler reaches for the dead window.
        controller.reset();
        m_scheduler.advance(1);
        QCOMPARE(m_scheduler.pendingCount(), 0);  // neither the entry nor the view's redraw is left
    }

    void closingTheWindowKeepsItAndTheApplication()
    {
        CurrentClockWindowController controller(*m_settings, m_scheduler);
        controller.showFullscreen();
        // QPointer turns null if the window is deleted, so a wrongly deleted window shows up as a
        // failed check, not as a dangling pointer.
        QPointer<QWidget> window = controller.window();
        QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
        QVERIFY(window->close());
        // processEvents() alone does not carry out a deleteLater() requested at this level, so
        // deferred deletions are sent explicitly; otherwise a window due for deletion would still
        // look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QCOMPARE(lastWindowClosed.count(), 0);
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The .moc include has to
// follow the class, since a class with Q_OBJECT defined in a .cpp file gets its generated code
// that way.
QTEST_MAIN(FullscreenClockTest)
#include "tst_fullscreen_clock.moc"
