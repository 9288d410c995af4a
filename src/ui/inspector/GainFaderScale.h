#pragma once

#include <QList>
#include <QString>

namespace quorvel::ui {

// The geometry of the master fader's track and scale: 0 dBFS at 24 points below the top, −60 at
// 24 points above the bottom, linear in decibels between. Pure arithmetic, shared by the painting,
// the pointer handling and the tests.
class GainFaderScale {
public:
    struct Mark {
        QString label;
        double value;
    };

    static constexpr double topDecibels = 0;
    static constexpr double bottomDecibels = -60;
    // Space above 0 dB and below −60 dB, where the knob's halves reach.
    static constexpr double inset = 24;
    static constexpr int tickCount = 25;

    // Where a value sits on a track (or scale column) of the given height.
    static double y(double value, double height);
    // The value a pointer at y chooses; above the top it is exactly 0, below the bottom exactly −60.
    static double value(double y, double height);
    // Tick i of the track, from the top edge to the bottom edge.
    static double tickY(int tick, double height);
    // The scale's labels: 0, 5, 10, 15, 20, 30, 40, 60 (decibels below full scale).
    static const QList<Mark>& scaleValues();
};

} // namespace quorvel::ui
