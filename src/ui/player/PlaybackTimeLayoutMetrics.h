#pragma once

#include <QString>

namespace quorvel::ui {

// How the row under the clock divides its width between the cue's title and the panel of running
// times, and how large the times are set, from the row's width W and the title's preferred width P
// (design units). The times panel grows from a compact 260 to at most 460 as the row widens; the
// title keeps its own stable width so that nothing moves while the times tick.
class PlaybackTimeLayoutMetrics {
public:
    static constexpr double horizontalPadding = 12;
    static constexpr double verticalPadding = 11;
    static constexpr double valueTrailingPadding = 8;
    // Between the title side and the times panel.
    static constexpr double columnSpacing = 16;
    // The status icon (58) and the gap before it (12).
    static constexpr double titleIconAllowance = 70;

    PlaybackTimeLayoutMetrics(double availableWidth, double preferredTitleWidth);

    double timesWidth() const { return m_timesWidth; }
    double detailsWidth() const { return m_detailsWidth; }
    double titleWidth() const { return m_titleWidth; }
    // 0 to 1: how far the times panel is beyond its compact size.
    double growth() const { return m_growth; }
    double rowHeight() const { return m_growth * 4 + 48; }
    // Between a time's label and its value.
    double rowSpacing() const { return m_growth * 4 + 4; }

    // A time row, from the panel's width.
    double labelWidth() const;
    double labelSize() const;
    double valueSize() const;

    // The title's preferred width: the name set bold at 36, rounded up, plus 2, within [40, 260].
    // It depends on the name only, so it stays put while the times change.
    static double stableTitleWidth(const QString& name);

private:
    double m_timesWidth;
    double m_detailsWidth;
    double m_titleWidth;
    double m_growth;
};

} // namespace quorvel::ui
