/*
 * Checks a horizontal slider in two layers: first the arithmetic of SingleLineSliderGeometry,
 * called directly with plain numbers, then SingleLineSlider as a live widget driven by simulated
 * mouse input and accessibility actions. A `_data` function fills a table, and Qt Test runs the
 * function of the same name once per row. The widget tests count signals with QSignalSpy, so a spy
 * has to exist before the input it records. Values picked with the pointer snap to the step,
 * whereas accessibility steps are only limited to the range and a value set from code is kept even
 * outside it.
 */
#include "DesignScaledContainer.h"
#include "SingleLineSlider.h"
#include "SingleLineSliderGeometry.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QSignalSpy>
#include <QTest>

using namespace quorvel::ui;

class TestSingleLineSlider : public QObject {
    Q_OBJECT

private slots:
    void pointerPicksSnappedValue_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        // Width 218 with an 18 thumb: the thumb's centre travels 200 units, from x = 9 to 209.
        QTest::newRow("middle") << 0.0 << 20.0 << 109.0 << 10.0;
        // The outermost 9 units on either side lie beyond the thumb centre's travel. Here x = 5
        // would give a negative fraction, so the result is held at the lower end.
        QTest::newRow("left of the track") << 0.0 << 20.0 << 5.0 << 0.0;
        QTest::newRow("right of the track") << 0.0 << 20.0 << 230.0 << 20.0;
        // 0.3456 of the range 20 is 6.912, which snaps to 6.9.
        QTest::newRow("snaps to a tenth") << 0.0 << 20.0 << 9.0 + 200 * 0.3456 << 6.9;
        QTest::newRow("gain, a third of the travel") << -60.0 << 30.0 << 9.0 + 200.0 / 3 << -30.0;
        // 47.655 of the 90 units above -60 is -12.345, and the nearest tenth is -12.3.
        QTest::newRow("gain, raw -12.345") << -60.0 << 30.0 << 9.0 + 200 * (47.655 / 90) << -12.3;
    }
    void pointerPicksSnappedValue()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, x);
        QFETCH(double, expected);
        const SingleLineSliderGeometry geometry(lower, upper, 0.1, 18);
        // QCOMPARE compares doubles with a relative tolerance, so 6.9 need not match to the last
        // bit. Against an expected 0.0 that tolerance shrinks to nothing, and the clamped result
        // must be exactly zero.
        QCOMPARE(geometry.valueAt(x, 218), expected);
    }

    void snappingCountsFromZeroAndRoundsHalvesAway_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("raw");
        QTest::addColumn<double>("expected");
        QTest::newRow("half up") << 0.5 << 0.25 << 0.5;
        // -0.25 / 0.5 is -0.5, which rounds away from zero to -1 step. Rounding halves upwards
        // would give 0 instead.
        QTest::newRow("half away from zero below zero") << 0.5 << -0.25 << -0.5;
        // 4.9 / 2 is 2.45, so two steps from zero give 4. Counting from the lower end -3 would
        // allow -3, -1, 1, 3, 5 and pick 5.
        QTest::newRow("multiples of the step, not from the lower end") << 2.0 << 4.9 << 4.0;
        QTest::newRow("-12.345") << 0.1 << -12.345 << -12.3;
    }
    void snappingCountsFromZeroAndRoundsHalvesAway()
    {
        QFETCH(double, step);
        QFETCH(double, raw);
        QFETCH(double, expected);
        // The range is -3 to 7, yet -12.345 is expected to give -12.3: snapped() only rounds, and
        // limiting to the range happens elsewhere.
        QCOMPARE(SingleLineSliderGeometry(-3, 7, step, 18).snapped(raw), expected);
    }

    void drawingPlacesThumbByFraction_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("thumbLeft");
        QTest::newRow("middle") << 0.0 << 20.0 << 10.0 << 100.0;
        QTest::newRow("above the range draws at the end") << 0.0 << 20.0 << 30.0 << 200.0;
        QTest::newRow("below the range draws at the start") << 0.0 << 20.0 << -4.0 << 0.0;
        // With equal ends the span is zero, so a fraction cannot be found by division; the thumb
        // has to rest at the start.
        QTest::newRow("degenerate range draws at the start") << 5.0 << 5.0 << 5.0 << 0.0;
    }
    void drawingPlacesThumbByFraction()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, value);
        QFETCH(double, thumbLeft);
        const SingleLineSliderGeometry geometry(lower, upper, 0.1, 18);
        const QRectF thumb = geometry.thumbRect(value, 218);
        QCOMPARE(thumb.left(), thumbLeft);
        QCOMPARE(thumb.width(), 18.0);
        // The filled part ends under the thumb's centre; the track spans between the end centres.
        QCOMPARE(geometry.filledRect(value, 218).right(), thumb.center().x());
        // The track starts half a thumb in, at 9, and is 218 - 18 = 200 long.
        QCOMPARE(geometry.trackRect(218), QRectF(9, 9, 200, 4));
    }

    void accessibleAdjustmentStaysInRangeWithoutSnapping_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("incremented");
        QTest::addColumn<double>("decremented");
        // 19.95 + 0.1 is cut from 20.05 to 20, while 19.85 stays as it is although it is no
        // multiple of 0.1.
        QTest::newRow("near the top") << 19.95 << 20.0 << 19.85;
        QTest::newRow("near the bottom") << 0.05 << 0.15 << 0.0;
        // Stepping is relative to the value shown; only the far end is a limit.
        QTest::newRow("outside the range") << 30.0 << 20.0 << 29.9;
    }
    void accessibleAdjustmentStaysInRangeWithoutSnapping()
    {
        QFETCH(double, value);
        QFETCH(double, incremented);
        QFETCH(double, decremented);
        const SingleLineSliderGeometry geometry(0, 20, 0.1, 18);
        QCOMPARE(geometry.incremented(value), incremented);
        QCOMPARE(geometry.decremented(value), decremented);
    }

    void valueTextFollowsLocale()
    {
        QCOMPARE(SingleLineSliderGeometry::accessibleValueText(2.5, QStringLiteral("秒"), QLocale(QLocale::Japanese)),
                 QStringLiteral("2.5秒"));
        QCOMPARE(SingleLineSliderGeometry::accessibleValueText(-12.3, QStringLiteral("dBFS"), QLocale(QLocale::German)),
                 QStringLiteral("-12,3dBFS"));
        // A whole number keeps its one decimal, so the text does not change form as the value
        // moves.
        QCOMPARE(SingleLineSliderGeometry::accessibleValueText(3, QStringLiteral("秒"), QLocale(QLocale::Japanese)),
                 QStringLiteral("3.0秒"));
    }

    // A press and a drag set values where the pointer is, also inside a container drawn at half size.
    void pointerEditsInsideScaledContainer()
    {
        DesignScaledContainer container(100);
        // The slider is declared after its parent container, so it is destroyed first and removes
        // itself from the parent, which then does not try to delete a stack object.
        SingleLineSlider slider(0, 20, 0.1, QStringLiteral("フェードタイム"), QStringLiteral("秒"), 18, &container);
        container.setPlacement([&](const QSizeF&) {
            return std::vector<DesignScaledContainer::Placement>{{&slider, QRectF(0, 0, 218, 22)}};
        });
        container.resize(400, 50);
        container.show();
        // The container is 50 high for a design height of 100, a scale of 0.5, so 218 by 22
        // becomes 109 by 11.
        QCOMPARE(slider.size(), QSize(109, 11));
        QSignalSpy edits(&slider, &SingleLineSlider::valueEdited);
        QSignalSpy started(&slider, &SingleLineSlider::editingStarted);
        QSignalSpy finished(&slider, &SingleLineSlider::editingFinished);

        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(54, 5)); // design x 108
        QTest::mouseMove(&slider, QPoint(120, 5)); // dragged past the end
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(120, 5));
        // Press and move give one edit each. The release at the same point adds none.
        QCOMPARE(edits.size(), 2);
        // Pixel 54 is design x 108, and (108 - 9) / 200 of 20 is 9.9. Without undoing the scale,
        // 54 would give 4.5.
        QCOMPARE(edits.at(0).at(0).toDouble(), 9.9);
        QCOMPARE(edits.at(1).at(0).toDouble(), 20.0);
        QCOMPARE(slider.value(), 20.0);
        QCOMPARE(started.size(), 1);
        QCOMPARE(finished.size(), 1);
    }

    void accessibilityReadsAndAdjustsUnlessDisabled()
    {
        SingleLineSlider slider(0, 20, 0.1, QStringLiteral("フェードタイム"), QStringLiteral("秒"), 18);
        slider.resize(218, 22);
        slider.setValue(19.95);
        QSignalSpy edits(&slider, &SingleLineSlider::valueEdited);
        // Qt keeps this interface in its own cache and owns it, so the test must not delete it.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&slider);
        QVERIFY(element);
        QCOMPARE(element->role(), QAccessible::Slider);
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("フェードタイム"));
        QCOMPARE(element->childCount(), 0);
        QVERIFY(element->valueInterface());
        QAccessibleActionInterface* actions = element->actionInterface();
        QVERIFY(actions);

        actions->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(edits.size(), 1);
        QCOMPARE(slider.value(), 20.0);
        // The expected text uses the default locale, as the decimal separator depends on the
        // machine running the test.
        QCOMPARE(element->text(QAccessible::Value), QLocale().toString(20.0, 'f', 1) + QStringLiteral("秒"));

        slider.setEnabled(false);
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        // x = 9 stands for the value 0, so an accepted click would show up in the value as well as
        // in the edit count.
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(9, 11));
        QCOMPARE(edits.size(), 1);
        QCOMPARE(slider.value(), 20.0);
    }

    // Showing a bound value never writes it back, even when it lies outside the range.
    void showingValueDoesNotEdit()
    {
        SingleLineSlider slider(0, 20, 0.1, QStringLiteral("フェードタイム"), QStringLiteral("秒"), 18);
        QSignalSpy edits(&slider, &SingleLineSlider::valueEdited);
        slider.setValue(30);
        QCOMPARE(slider.value(), 30.0);
        QCOMPARE(edits.size(), 0);
    }
};

// QTEST_MAIN supplies main() with the QApplication that widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSingleLineSlider)
#include "tst_single_line_slider.moc"
