#pragma once

#include <QList>
#include <QString>

namespace quorvel::ui {

// The time ruler under the trim waveform: ticks at a round interval chosen so that the labels of
// the file's time line never crowd, for a content `width` points wide.
class TrimRuler {
public:
    struct Tick {
        double time = 0;
        double x = 0;
        // Empty when the tick carries no label.
        QString label;
    };

    static constexpr double height = 38;

    TrimRuler(double duration, double width);

    double interval() const { return m_interval; }
    double labelSpacing() const { return m_labelSpacing; }
    QList<Tick> ticks() const;
    // Inner labels keep clear of the labels at both ends of the ruler.
    bool shouldShowRegularRulerLabel(double time) const;

    // The room one label needs: the width of the longest label plus a margin, at least 34.
    static double trimRulerLabelSpacing(double duration);
    // The smallest round interval whose ticks lie at least a label's room apart.
    static double adaptiveTrimRulerInterval(double duration, double width);
    // "1:05" or "1:02:03" for intervals of a second or more, "0:01.50" below.
    static QString trimRulerTimeString(double time, double interval);

private:
    double m_duration;
    double m_width;
    double m_interval;
    double m_labelSpacing;
};

} // namespace quorvel::ui
