#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace quorvel::ui {

// The time scale under the waveform: a tick every 30 seconds (every minute from six minutes on),
// times counted from the start of the played section, labels only where they stay clear of each
// other and of the first and last label. At most 240 intervals are drawn. Geometry in design
// units for a scale `width` wide.
class WaveformTimeScale {
public:
    static constexpr double height = 16;
    // A label's box is centred this far below the top edge; ticks hang from the top.
    static constexpr double labelCentreY = 11;
    static constexpr double labelHeight = 12;
    static constexpr double labelFontSize = 10;
    static constexpr QSizeF tickMarkSize{1, 4};
    static constexpr int maximumIntervals = 240;

    struct Label {
        QString text;
        QRectF box;
        // The first label starts at the scale's left edge; the others are centred on their tick.
        bool leadingAligned = false;
    };
    struct Tick {
        double time = 0;
        double position = 0;
        std::optional<Label> label;

        QRectF mark() const;
    };

    WaveformTimeScale(double duration, double width);

    // Seconds between ticks.
    double interval() const { return m_interval; }
    const QList<Tick>& ticks() const { return m_ticks; }
    QString accessibilityLabel() const;

    // "m:ss" with whole minutes not limited: 0:00, 0:30, 60:00.
    static QString labelText(double seconds);

private:
    double m_interval;
    QList<Tick> m_ticks;
};

} // namespace quorvel::ui
