#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>

namespace quorvel::ui {

// Where a level sits on the peak meter and what the meter shows for it. The meter's marks are
// equally spaced although their decibel steps are not, so quiet levels keep room; the bar is 36
// segments lit from the bottom up to the level, red near full scale, yellow in the loud middle,
// green below. Pure arithmetic, shared by the painting and the tests.
class PeakMeterScale {
public:
    enum class SegmentState { unlit, green, yellow, red };

    static constexpr int segmentCount = 36;
    static constexpr int markCount = 12;
    // The marks in dBFS, top to bottom.
    static constexpr std::array<float, markCount> dm3MeterScale{0, -3, -6, -9, -12, -15, -18, -24, -30, -40, -50, -60};
    // A level at or below this reads "−∞ dBFS".
    static constexpr double silence = -80;

    // 0 at the top (0 dBFS and above) to 1 at the bottom (−60); 1.01, below the bar, at −60 or less.
    static double dm3MeterPosition(double level);

    // Segment i counts from the top. Lit when the level reaches it; its colour is fixed by where
    // it sits.
    static bool isSegmentLit(int segment, double level);
    static SegmentState segmentColour(int segment);
    static SegmentState segmentState(int segment, double level);
    // The lamp above the bar: full scale reached.
    static bool isClipping(double level);
    static QString levelText(double level);

    // Segment i inside a bar of the given size, in the bar's coordinates.
    static QRectF segmentRect(int segment, const QSizeF& bar);
    // The vertical centre of mark i on a scale of the given height.
    static double markY(int mark, double scaleHeight);
    // The label of mark i: its absolute value as a whole number.
    static QString markLabel(int mark);
};

} // namespace quorvel::ui
