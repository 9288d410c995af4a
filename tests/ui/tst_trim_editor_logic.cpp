// The trim editor's rules apart from any widget: time texts and fields, keys, the ruler, the
// waveform's layout, marker drags and the working copy.
#include "TrimDraft.h"
#include "TrimKeyboardAction.h"
#include "TrimMarkerLayout.h"
#include "TrimRuler.h"
#include "TrimTime.h"
#include "TrimTimeComponentBinding.h"
#include "TrimTimeComponentFormatStyle.h"
#include "TrimWaveformGeometry.h"
#include "TrimWaveformMarkers.h"

#include <QFontMetricsF>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace quorvel;
using namespace quorvel::ui;

// Checks the rules of the trim editor through plain calls with numbers, texts and keys. Most slots
// come in pairs: a slot ending in _data names typed columns and adds rows, and Qt Test runs the
// slot of the same name once for each row, which fetches its columns by name. Column types that Qt
// does not know must be declared as metatypes, as here, before a row can carry them. Rows share no
// state, since each run builds its own objects. Doubles are compared with QCOMPARE, which allows a
// tiny relative error, so results such as 5.99 need not match to the last bit.
Q_DECLARE_METATYPE(quorvel::ui::TrimTimeComponent)
Q_DECLARE_METATYPE(quorvel::ui::TrimKeyboardAction)
Q_DECLARE_METATYPE(quorvel::ui::TrimMarker)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// An empty `current` stands for no running preview, so the marker's place then comes from
// `preview` alone.
TrimWaveformMarkers markersOf(double duration, double start, double end, double preview = 0,
                              std::optional<double> current = std::nullopt)
{
    TrimWaveformMarkers markers;
    markers.duration = duration;
    markers.trimStart = start;
    markers.trimEnd = end;
    markers.previewPosition = preview;
    markers.previewCurrentTime = current;
    return markers;
}

} // namespace

class TrimEditorLogicTest : public QObject {
    Q_OBJECT

private slots:
    void hmsText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 65.0 << "00:01:05";
        QTest::newRow("fraction") << 65.25 << "00:01:05.25";
        // 65.004 is 65.00 to the nearest hundredth, and a time that rounds to a whole second drops
        // its fraction altogether.
        QTest::newRow("within 5 ms of whole") << 65.004 << "00:01:05";
        // 3723.5 is 1 × 3600 + 2 × 60 + 3.5. Once a fraction is shown it has two digits, so .5
        // becomes .50.
        QTest::newRow("hours") << 3723.5 << "01:02:03.50";
        QTest::newRow("negative") << -3.0 << "00:00:00";
        // The subtraction is done in binary and may land a hair beside 8.77. Cutting off digits
        // instead of rounding could then show 8.76.
        QTest::newRow("trimmed length") << 10.0 - 1.23 << "00:00:08.77";
    }

    void hmsText()
    {
        // QFETCH needs exactly the type the column was added with; a mismatch stops the test
        // instead of converting the value.
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(trimHMSString(seconds), text);
    }

    void componentFormat_data()
    {
        QTest::addColumn<bool>("includesFraction");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << true << 1.234 << "01.23";
        // Unlike the full time text, a field with a fraction keeps both decimals for a whole
        // value, so its width does not jump while the value changes.
        QTest::newRow("whole seconds") << true << 10.0 << "10.00";
        QTest::newRow("minutes") << false << 5.0 << "05";
        QTest::newRow("negative") << false << -2.0 << "00";
        // NaN fails every ordered comparison, so it can slip through a limit written with < or >.
        // The field has to show zero for it and not the text "nan".
        QTest::newRow("not finite") << true << std::numeric_limits<double>::quiet_NaN() << "00.00";
    }

    void componentFormat()
    {
        QFETCH(bool, includesFraction);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(TrimTimeComponentFormatStyle(includesFraction).format(value), text);
    }

    void componentParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("comma decimal sign") << "1,5" << true << 1.5;
        QTest::newRow("white space and line break") << " 12.25\n" << true << 12.25;
        QTest::newRow("letters") << "1a" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // Qt's own number parsing accepts "inf" as a valid double, so success in converting the
        // text is not enough: the value must be finite too.
        QTest::newRow("infinite") << "inf" << false << 0.0;
    }

    void componentParse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> parsed = TrimTimeComponentFormatStyle(true).parse(text);
        QCOMPARE(parsed.has_value(), valid);
        // Reading an empty optional is undefined, so the value is compared only for valid rows.
        // The 0.0 in the other rows is mere filler.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void componentBinding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<TrimTimeComponent>("component");
        QTest::addColumn<double>("read");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("written");
        // The component is limited before the time is put together: 75 becomes 59.99, and with 0
        // hours and 0 minutes that is the whole time.
        QTest::newRow("seconds above 59.99 are limited")
            << 1.23 << 0.0 << 9999.0 << TrimTimeComponent::seconds << 1.23 << 75.0 << 59.99;
        // The same entry passes two limits in turn: 75 becomes 59.99 as a seconds field, then 9.99
        // as a time within 0 to 9.99.
        QTest::newRow("then the range limits the time")
            << 1.23 << 0.0 << 9.99 << TrimTimeComponent::seconds << 1.23 << 75.0 << 9.99;
        // 3723.5 is 1 h 2 min 3.5 s. Writing 75.4 minutes gives 59, and the hour and the 3.5
        // seconds stay: 3600 + 3540 + 3.5 = 7143.5.
        QTest::newRow("minutes are whole and at most 59")
            << 3723.5 << 0.0 << 99999.0 << TrimTimeComponent::minutes << 2.0 << 75.4 << 3600 + 59 * 60 + 3.5;
        // -4 hours becomes 0, which leaves the 2 minutes and 3.5 seconds, 123.5.
        QTest::newRow("hours never negative")
            << 3723.5 << 0.0 << 99999.0 << TrimTimeComponent::hours << 1.0 << -4.0 << 123.5;
        QTest::newRow("to the nearest hundredth")
            << 0.0 << 0.0 << 100.0 << TrimTimeComponent::seconds << 0.0 << 1.234 << 1.23;
        // 0.5 is a fine seconds value, but the resulting time lies below the lower limit and is
        // raised to 2.0.
        QTest::newRow("below the range") << 5.0 << 2.0 << 10.0 << TrimTimeComponent::seconds << 5.0 << 0.5 << 2.0;
    }

    void componentBinding()
    {
        QFETCH(double, value);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(TrimTimeComponent, component);
        QFETCH(double, read);
        QFETCH(double, typed);
        QFETCH(double, written);
        const TrimTimeComponentBinding binding(value, lower, upper, component);
        // read() gives one component of the time, while write() returns a whole new time with that
        // component replaced. The binding is const and keeps its value, so the caller has to store
        // what write() returns.
        QCOMPARE(binding.read(), read);
        QCOMPARE(binding.write(typed), written);
    }

    void keys_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<bool>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<TrimKeyboardAction>("action");
        QTest::newRow("Space") << 49 << false << false << TrimKeyboardAction::space;
        QTest::newRow("Return") << 36 << false << false << TrimKeyboardAction::returnKey;
        QTest::newRow("keypad Enter") << 76 << false << false << TrimKeyboardAction::returnKey;
        QTest::newRow("T") << 17 << false << false << TrimKeyboardAction::zoomIn;
        QTest::newRow("R") << 15 << false << false << TrimKeyboardAction::zoomOut;
        // Key repeat goes on zooming while T or R is held. Space and Return act once per press, so
        // their repeats must give none, or a held key would fire its action over and over.
        QTest::newRow("held T") << 17 << false << true << TrimKeyboardAction::zoomIn;
        QTest::newRow("held R") << 15 << false << true << TrimKeyboardAction::zoomOut;
        QTest::newRow("held Space") << 49 << false << true << TrimKeyboardAction::none;
        QTest::newRow("held Return") << 36 << false << true << TrimKeyboardAction::none;
        // Any modifier turns the key into none, which leaves combinations with these keys free for
        // other uses.
        QTest::newRow("Space with a modifier") << 49 << true << false << TrimKeyboardAction::none;
        QTest::newRow("T with a modifier") << 17 << true << false << TrimKeyboardAction::none;
        QTest::newRow("another key") << 38 << false << false << TrimKeyboardAction::none;
    }

    void keys()
    {
        QFETCH(int, keyCode);
        QFETCH(bool, modifiers);
        QFETCH(bool, repeat);
        QFETCH(TrimKeyboardAction, action);
        // The table holds the code as int, so it is narrowed to 16 bits only here; the codes above
        // all fit.
        QCOMPARE(trimKeyboardAction(std::uint16_t(keyCode), modifiers, repeat), action);
    }

    void ruler_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("interval");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("ticks");
        // 45 minutes on 1200 points: ticks every two minutes, 0:00 to 44:00.
        QTest::newRow("45 minutes") << 2700.0 << 1200.0 << 120.0 << QStringList{"0:00", "4:00", "42:00"} << 23;
        // Twenty steps of 0.1 s make 21 ticks, as both ends count. They stand about 50 points
        // apart on 998, and an interval below one second brings hundredths into the labels.
        QTest::newRow("two seconds, sub-second labels") << 2.0 << 998.0 << 0.1
                                                        << QStringList{"0:00.00", "0:01.50"} << 21;
        // 7200 / 600 is 12 steps, so 13 ticks. The labels gain an hours part only from one hour
        // on, hence "0:00" beside "1:00:00".
        QTest::newRow("two hours") << 7200.0 << 998.0 << 600.0 << QStringList{"0:00", "1:00:00"} << 13;
        // Without a duration the ruler still reports a usable interval of 1 but has no ticks.
        QTest::newRow("no duration") << 0.0 << 998.0 << 1.0 << QStringList{} << 0;
    }

    void ruler()
    {
        QFETCH(double, duration);
        QFETCH(double, width);
        QFETCH(double, interval);
        QFETCH(QStringList, labels);
        QFETCH(int, ticks);
        const TrimRuler ruler(duration, width);
        QCOMPARE(ruler.interval(), interval);
        const QList<TrimRuler::Tick> all = ruler.ticks();
        QCOMPARE(all.size(), ticks);
        QStringList shown;
        for (const TrimRuler::Tick& tick : all)
            if (!tick.label.isEmpty())
                shown.append(tick.label);
        // The row lists labels that must be there, not all of them, so further labels on the ruler
        // do not fail the test.
        for (const QString& label : labels)
            QVERIFY2(shown.contains(label), qPrintable(label + " missing from " + shown.join(' ')));
        // first() and last() must not be called on an empty list, which is what the row without a
        // duration yields.
        if (!all.isEmpty()) {
            QCOMPARE(all.first().label, labels.first());
            // The last tick is the last whole step, which need not be the end of the file: for
            // 2700 s it is 22 × 120 = 2640, or 44:00.
            QCOMPARE(all.last().time, (ticks - 1) * interval);
        }
    }

    // The room kept for a label is the room the longest label takes in the ruler's font, plus a
    // gap: hundredths need more room than whole seconds, hours more than minutes.
    void rulerLabelSpacing_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("interval");
        QTest::addColumn<QString>("longest");
        QTest::newRow("seconds") << 45.0 << 5.0 << "0:45";
        QTest::newRow("hundredths") << 3.72 << 0.1 << "0:03.72";
        // The interval decides on hundredths and the duration on the digits before them, so a long
        // file with a 0.5 s interval needs the widest minutes text.
        QTest::newRow("ten minutes of hundredths") << 600.0 << 0.5 << "10:00.00";
        QTest::newRow("45 minutes") << 2700.0 << 120.0 << "45:00";
        QTest::newRow("ten hours") << 36000.0 << 3600.0 << "10:00:00";
    }

    void rulerLabelSpacing()
    {
        QFETCH(double, duration);
        QFETCH(double, interval);
        QFETCH(QString, longest);
        // The room must be measured in the very font the ruler draws with; another font would make
        // both bounds below meaningless.
        const QFontMetricsF metrics(TrimRuler::labelFont());
        const double spacing = TrimRuler::trimRulerLabelSpacing(duration, interval);
        QVERIFY2(spacing >= metrics.horizontalAdvance(longest) + TrimRuler::labelGap,
                 qPrintable(QStringLiteral("%1 for %2").arg(spacing).arg(longest)));
        // Short texts may need less than the minimum, in which case the minimum is the spacing.
        // That is why the upper bound below takes the larger of the two.
        QVERIFY(spacing >= TrimRuler::minimumLabelSpacing);
        // Counting every digit as the widest one costs at most a little room per digit.
        QVERIFY(spacing <= std::max(metrics.horizontalAdvance(longest) + TrimRuler::labelGap + 2 + 2 * longest.size(),
                                    TrimRuler::minimumLabelSpacing));
    }

    // However long the file and however far it is zoomed, no two labels the ruler draws overlap,
    // measured with the labels' own texts in the ruler's font, and every label stays on the ruler.
    void rulerLabelsNeverOverlap_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("viewWidth");
        // The durations crowd around the places where a label gains digits or changes form, such
        // as 59.5, 60 and 61 or 3599 and 3600. With 7 zooms and 2 widths the 20 durations make 280
        // rows.
        const QList<double> durations{0.3, 0.75, 1, 2, 3.72, 5, 9.99, 10, 30, 59.5, 60, 61, 90, 600, 2700, 3599,
                                      3600, 3723, 7200, 36000};
        // A narrow editor and the usual one.
        for (const double viewWidth : {500.0, 930.0})
            for (const double duration : durations)
                for (const double zoom : {1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0})
                    QTest::addRow("%g s at zoom %g in %g", duration, zoom, viewWidth) << duration << zoom << viewWidth;
    }

    void rulerLabelsNeverOverlap()
    {
        QFETCH(double, duration);
        QFETCH(double, zoom);
        QFETCH(double, viewWidth);
        const QFontMetricsF metrics(TrimRuler::labelFont());
        // The content is two points narrower than the view, times the zoom: 500 at zoom 2 gives
        // 996. The height of 300 has no bearing on it.
        const double width = TrimWaveformGeometry(viewWidth, 300, zoom).contentWidth();
        // Starting left of zero lets the first label begin at 0 without counting as an overlap.
        double previousRight = -1;
        QString previous;
        int labels = 0;
        for (const TrimRuler::Tick& tick : TrimRuler(duration, width).ticks()) {
            if (tick.label.isEmpty())
                continue;
            ++labels;
            const double textWidth = metrics.horizontalAdvance(tick.label);
            QVERIFY2(tick.labelWidth >= textWidth, qPrintable(tick.label));
            // The text is taken as centred in its box, which may be wider than the text. Overlap
            // is judged by the texts, so boxes that touch or cross with only blank margins are
            // accepted.
            const double textLeft = tick.labelLeft + (tick.labelWidth - textWidth) / 2;
            QVERIFY2(textLeft >= 0 && textLeft + textWidth <= width, qPrintable(tick.label));
            QVERIFY2(textLeft >= previousRight,
                     qPrintable(QStringLiteral("%1 overlaps %2 by %3").arg(tick.label, previous).arg(previousRight - textLeft)));
            previousRight = textLeft + textWidth;
            previous = tick.label;
        }
        // With fewer than two labels the overlap check would pass without having compared
        // anything.
        QVERIFY(labels >= 2);
    }

    // Inner labels keep a label's room from both ends of the ruler; the ends always show.
    void rulerLabelRule_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<bool>("shown");
        // 2700 s on 1200 points: a spacing near 40 ("45:00" and a gap), x = time × 1200 / 2700.
        QTest::newRow("start") << 0.0 << true;
        // 2700 is no multiple of the 120 s interval, so no regular tick falls here. The rule must
        // still answer for the end itself, where the distance to the end is zero.
        QTest::newRow("end") << 2700.0 << true;
        // The bare distance of 53.3 would pass the spacing; only after the 24 are taken off does
        // 29.3 fall short of it.
        QTest::newRow("too near the start") << 120.0 << false;  // x 53.3 - 24 < 40
        QTest::newRow("clear of the start") << 240.0 << true;   // x 106.7
        QTest::newRow("too near the end") << 2640.0 << false;   // 1170 - 1173.3 < 40
    }

    void rulerLabelRule()
    {
        QFETCH(double, time);
        QFETCH(bool, shown);
        QCOMPARE(TrimRuler(2700, 1200).shouldShowRegularRulerLabel(time), shown);
    }

    void rulerTimeText_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("interval");
        QTest::addColumn<QString>("text");
        // The fraction of 65.4 is dropped because the interval is a whole number of seconds. The
        // interval chooses the form of the text, not the time.
        QTest::newRow("minutes") << 65.4 << 5.0 << "1:05";
        QTest::newRow("hours") << 3723.0 << 600.0 << "1:02:03";
        QTest::newRow("below a second") << 1.5 << 0.5 << "0:01.50";
        QTest::newRow("minutes below a second") << 61.25 << 0.05 << "1:01.25";
        QTest::newRow("negative") << -1.0 << 1.0 << "0:00";
    }

    void rulerTimeText()
    {
        QFETCH(double, time);
        QFETCH(double, interval);
        QFETCH(QString, text);
        QCOMPARE(TrimRuler::trimRulerTimeString(time, interval), text);
    }

    void geometry_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("contentWidth");
        QTest::addColumn<double>("waveformHeight");
        QTest::addColumn<int>("bars");
        // One bar takes four points, rounded down: 998 / 4 gives 249. The waveform gets the height
        // less 42, here 358.
        QTest::newRow("10 s at zoom 1 in 1000 points") << 1000.0 << 400.0 << 1.0 << 998.0 << 358.0 << 249;
        QTest::newRow("zoom 8") << 1380.0 << 400.0 << 8.0 << 11024.0 << 358.0 << 2756;
        // 298 / 4 would give 74 bars and 100 - 42 a height of 58, so both lower limits apply.
        QTest::newRow("narrow: at least 120 bars, 170 high") << 300.0 << 100.0 << 1.0 << 298.0 << 170.0 << 120;
        // 23984 / 4 would be 5996 bars, which the upper limit cuts to 4000; each bar is then wider
        // than four points.
        QTest::newRow("at most 4000 bars") << 3000.0 << 400.0 << 8.0 << 23984.0 << 358.0 << 4000;
    }

    void geometry()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, zoom);
        QFETCH(double, contentWidth);
        QFETCH(double, waveformHeight);
        QFETCH(int, bars);
        const TrimWaveformGeometry geometry(width, height, zoom);
        QCOMPARE(geometry.contentWidth(), contentWidth);
        QCOMPARE(geometry.waveformHeight(), waveformHeight);
        // The 38 points under the waveform are added even when its minimum height applies, so the
        // content can be taller than the view: 170 + 38 = 208 in a view of 100.
        QCOMPARE(geometry.contentHeight(), waveformHeight + 38);
        QCOMPARE(geometry.barCount(), bars);
    }

    void barShapes()
    {
        const TrimWaveformGeometry geometry(1000, 400, 1);  // 998 wide, canvas 8…350
        const int count = geometry.barCount();
        const QRectF loud = geometry.barRect(0, count, 1.0f);
        // Bar i is centred in its slot, at (i + 0.5) × width / count, and fills 55% of it. With
        // 249 slots of about 4.01 points a bar is about 2.2 wide.
        QCOMPARE(loud.center().x(), 998.0 * 0.5 / count);
        QCOMPARE(loud.width(), 998.0 / count * 0.55);
        // A full peak leaves 24 of the 342 canvas points free, so it is 318 high around the middle
        // at y 179.
        QCOMPARE(loud.height(), 342.0 - 24);
        QCOMPARE(loud.center().y(), 8 + 342.0 / 2);
        const QRectF silent = geometry.barRect(count - 1, count, 0.0f);
        // Silence keeps a bar two points high, so the waveform shows a thin line there and not a
        // gap.
        QCOMPARE(silent.height(), 2.0);
        QCOMPARE(silent.center().x(), 998.0 * (count - 0.5) / count);
        // The bars a strip needs cover every bar reaching into it.
        const auto [first, last] = geometry.barRange(500, 600, count);
        // The range is half open, from `first` up to but not including `last`. Bar 124 ends at
        // about 500.1 and so must be included although its centre lies left of 500. A range wider
        // than needed passes; a missing bar does not.
        for (int i = 0; i < count; ++i) {
            const QRectF bar = geometry.barRect(i, count, 1.0f);
            if (bar.right() > 500 && bar.left() < 600)
                QVERIFY(i >= first && i < last);
        }
    }

    void markerDrag_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<TrimMarker>("nearest");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // 10 s on 1000 points, START 2, END 6: one point is 0.01 s.
        QTest::newRow("nearer END moves END only") << 550.0 << TrimMarker::outPoint << 2.0 << 5.5;
        // x 400 is 200 points from both START at 200 and END at 600, so the tie needs a fixed
        // winner.
        QTest::newRow("exactly halfway moves START") << 400.0 << TrimMarker::inPoint << 4.0 << 6.0;
        QTest::newRow("nearer START") << 100.0 << TrimMarker::inPoint << 1.0 << 6.0;
        QTest::newRow("past the file's end") << 1200.0 << TrimMarker::outPoint << 2.0 << 10.0;
    }

    void markerDrag()
    {
        QFETCH(double, x);
        QFETCH(TrimMarker, nearest);
        QFETCH(double, start);
        QFETCH(double, end);
        TrimWaveformMarkers markers = markersOf(10, 2, 6);
        // nearestMarker() only picks the marker; updateMarker() then moves the one it is given,
        // whatever the distance. Both need the same width to turn x into a time.
        QCOMPARE(markers.nearestMarker(x, 1000), nearest);
        markers.updateMarker(nearest, x, 1000);
        QCOMPARE(markers.trimStart, start);
        QCOMPARE(markers.trimEnd, end);
    }

    void markersNeverCross()
    {
        TrimWaveformMarkers markers = markersOf(10, 2, 6);
        markers.updateMarker(TrimMarker::outPoint, 50, 1000);
        // x 50 means 0.5 s, before START. END stops one hundredth after START, so the kept part is
        // never empty, and START does not give way.
        QCOMPARE(markers.trimEnd, 2.01);
        QCOMPARE(markers.trimStart, 2.0);
        // Fresh markers are needed, because END now stands at 2.01 and would hold START back at
        // 2.0.
        markers = markersOf(10, 2, 6);
        markers.updateMarker(TrimMarker::inPoint, 900, 1000);
        QCOMPARE(markers.trimStart, 5.99);
        markers.updateMarker(TrimMarker::inPoint, -40, 1000);
        // The drag goes on from START at 5.99. -40 means -0.4 s, which is limited to the start of
        // the file.
        QCOMPARE(markers.trimStart, 0.0);
    }

    void previewMarkerStaysInTheKeptPart_data()
    {
        QTest::addColumn<double>("previewPosition");
        QTest::addColumn<std::optional<double>>("current");
        QTest::addColumn<double>("shown");
        QTest::newRow("position before START") << 0.5 << std::optional<double>() << 2.0;
        // The running time takes precedence over the stored position of 3.0, and is then limited
        // to the kept part. Display may reach END itself, whereas a drag stops 0.01 short of it.
        QTest::newRow("running preview after END") << 3.0 << std::optional<double>(8.0) << 6.0;
        QTest::newRow("running preview inside") << 3.0 << std::optional<double>(4.5) << 4.5;
    }

    void previewMarkerStaysInTheKeptPart()
    {
        QFETCH(double, previewPosition);
        QFETCH(std::optional<double>, current);
        QFETCH(double, shown);
        const TrimWaveformMarkers markers = markersOf(10, 2, 6, previewPosition, current);
        QCOMPARE(markers.previewDisplayTime(), shown);
        // A drag of the preview marker stays between START and 0.01 before END.
        QCOMPARE(markers.clampedPreviewTime(0, 1000), 2.0);
        QCOMPARE(markers.clampedPreviewTime(990, 1000), 5.99);
        // 345.6 points are 3.456 s, which a drag rounds to the nearest hundredth, 3.46.
        QCOMPARE(markers.clampedPreviewTime(345.6, 1000), 3.46);
    }

    void markerTargets()
    {
        // At this width one point is a hundredth of a second, so START, the preview and END stand
        // at x 200, 400 and 600.
        const TrimWaveformGeometry geometry(1002, 400, 1);  // 1000 wide
        const TrimMarkerLayout layout(geometry, markersOf(10, 2, 6, 4), 80, 80);
        QCOMPARE(layout.targetAt({205, 150}), TrimMarkerLayout::Target::startMarker);
        // A marker can be caught beside its line: here 10 points off, above 5. x 300 below is 100
        // points from the nearest line and so belongs to the waveform.
        QCOMPARE(layout.targetAt({590, 150}), TrimMarkerLayout::Target::endMarker);
        QCOMPARE(layout.targetAt({400, layout.previewLabel().center().y()}), TrimMarkerLayout::Target::previewMarker);
        QCOMPARE(layout.targetAt({300, 150}), TrimMarkerLayout::Target::waveform);
        QCOMPARE(layout.targetAt({300, 370}), TrimMarkerLayout::Target::none);  // the ruler
        // Labels stay inside the content.
        const TrimMarkerLayout atEnds(geometry, markersOf(10, 0, 10, 10), 80, 80);
        // With the preview and END at x 1000 and START at 0, labels centred on their lines would
        // stick out, so they have to be shifted inwards.
        QVERIFY(atEnds.previewLabel().right() <= 1000);
        QVERIFY(atEnds.startLabel().left() >= 0);
        QVERIFY(atEnds.endLabel().right() <= 1000);
    }

    void workingCopy()
    {
        Cue cue;
        cue.id = QUuid::createUuid();
        cue.duration = 10;
        cue.trimStart = 1.234;
        cue.trimEnd = 0;  // the end of the file
        TrimDraft draft(12);
        // The zoom given at construction is limited as well: 12 becomes 8.
        QCOMPARE(draft.zoom(), 8.0);
        draft.loadDraft(cue);
        QCOMPARE(draft.trimStart, 1.23);
        // A stored end of 0 is replaced by the duration on loading, so the draft's rules work with
        // a real time.
        QCOMPARE(draft.trimEnd, 10.0);
        QCOMPARE(draft.previewPosition, 1.23);
        // Loaded once per cue: a second load keeps the edits.
        draft.trimStart = 3;
        draft.loadDraft(cue);
        QCOMPARE(draft.trimStart, 3.0);

        draft.previewPosition = 9.999;
        draft.normalizePreviewPosition();
        // 9.999 would round to 10.00, which is END. The position is held a hundredth before it, so
        // there is always something left to play.
        QCOMPARE(draft.previewPosition, 9.99);
        // In doubles 10 - 9.99 comes out slightly below 0.01, so a plain comparison with 0.01
        // would refuse this preview.
        QVERIFY(draft.canPreview());  // 10 − 9.99 is a hundredth, whatever the binary fractions say
        // Seeks are limited to the kept part as edited above, from START at 3 to a hundredth
        // before END.
        QCOMPARE(draft.previewSeekTarget(1.0), 3.0);
        QCOMPARE(draft.previewSeekTarget(12.0), 9.99);
        draft.zoomOut();
        // One step is 0.25.
        QCOMPARE(draft.zoom(), 7.75);
        draft.setZoom(0.2);
        draft.zoomOut();
        // Neither a zoom of 0.2 nor a further step out gets below 1, the zoom at which the content
        // fits the view's width.
        QCOMPARE(draft.zoom(), 1.0);
    }

    void appliedTrim_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("appliedStart");
        QTest::addColumn<double>("appliedEnd");
        // Rounding alone would turn 9.999 into 10.00 and leave nothing between START and END, so
        // START is set back to 9.99.
        QTest::newRow("START 9.999 on 10 s") << 10.0 << 9.999 << 10.0 << 9.99 << 10.0;
        // When the two cross, START is kept and END moves to a hundredth after it.
        QTest::newRow("END before START") << 10.0 << 4.0 << 2.0 << 4.0 << 4.01;
        QTest::newRow("beyond the file") << 10.0 << -1.0 << 12.0 << 0.0 << 10.0;
    }

    void appliedTrim()
    {
        QFETCH(double, duration);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, appliedStart);
        QFETCH(double, appliedEnd);
        // No cue is loaded here: the times are set directly and the duration comes with the call,
        // so appliedTrim() has to put right whatever the fields hold.
        TrimDraft draft;
        draft.trimStart = start;
        draft.trimEnd = end;
        const auto [s, e] = draft.appliedTrim(duration);
        QCOMPARE(s, appliedStart);
        QCOMPARE(e, appliedEnd);
    }
};

// The ruler measures its labels in its font, which needs the application's fonts.
QTEST_MAIN(TrimEditorLogicTest)
#include "tst_trim_editor_logic.moc"
