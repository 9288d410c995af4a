#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QString>

namespace quorvel::ui {

// The time ruler under the trim waveform: ticks at a round interval chosen so that the labels of
// the file's time line never crowd, for a content `width` points wide. Label widths are measured
// with the font the ruler draws them in, so the room kept between labels is the room they take.
class TrimRuler {
public:
    struct Tick {
        double time = 0;
        double x = 0;
        // Empty when the tick carries no label.
        QString label;
        // Where the label is drawn: centred under the tick, kept inside the ruler.
        double labelLeft = 0;
        double labelWidth = 0;
    };

    static constexpr double height = 38;
    static constexpr double tickHeight = 7;
    // The labels' middle, below the ruler's top.
    static constexpr double labelCentre = 20;
    // Free room kept beside the longest label, and the least room kept between ticks with labels.
    static constexpr double labelGap = 8;
    static constexpr double minimumLabelSpacing = 34;

    TrimRuler(double duration, double width);

    double interval() const { return m_interval; }
    double labelSpacing() const { return m_labelSpacing; }
    QList<Tick> ticks() const;
    // Inner labels keep clear of the labels at both ends of the ruler.
    bool shouldShowRegularRulerLabel(double time) const;

    // 11-point semibold.
    static QFont labelFont();
    // The width a label takes on the ruler, with a point of room on either side.
    static double labelWidth(const QString& text);
    // The room one label needs at an interval: the widest label the ruler can draw for a file
    // `duration` long at that interval (every digit counted as the widest digit), plus a gap, at
    // least 34. Intervals below a second draw hundredths, so they need more room.
    static double trimRulerLabelSpacing(double duration, double interval);
    // The smallest round interval whose ticks lie at least its labels' room apart.
    static double adaptiveTrimRulerInterval(double duration, double width);
    // "1:05" or "1:02:03" for intervals of a second or more, "0:01.50" below.
    static QString trimRulerTimeString(double time, double interval);

private:
    static double labelWidth(const QFontMetricsF& metrics, const QString& text);

    double m_duration;
    double m_width;
    double m_interval;
    double m_labelSpacing;
};

} // namespace quorvel::ui
