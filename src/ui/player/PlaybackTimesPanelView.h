#pragma once

#include "DesignScaledWidget.h"
#include "PlaybackTimeLayoutMetrics.h"

#include <QRectF>
#include <QString>

#include <array>

namespace quorvel::ui {

// The panel of three running times in the player header: elapsed, remaining, and what is left of
// the playlist. Its sizes follow the layout metrics of the header's row. A new time repaints only
// the value whose text changed.
class PlaybackTimesPanelView : public DesignScaledWidget {
    Q_OBJECT

public:
    enum Row { elapsed, remaining, playlistRemaining };
    static constexpr int rowCount = 3;
    static constexpr double cornerRadius = 10;

    explicit PlaybackTimesPanelView(QWidget* parent = nullptr);

    static QString rowLabel(Row row);

    void setMetrics(const PlaybackTimeLayoutMetrics& metrics);
    // Seconds, shown as hh:mm:ss.
    void setTimes(double elapsedSeconds, double remainingSeconds, double playlistRemainingSeconds);
    QString valueText(Row row) const { return m_values[row]; }
    // Where each value is drawn, in design units.
    QRectF valueRect(Row row) const { return m_valueRects[row]; }

protected:
    void paintDesign(QPainter& painter) override;

private:
    void relayout();

    PlaybackTimeLayoutMetrics m_metrics{0, 0};
    std::array<QString, rowCount> m_values;
    std::array<QRectF, rowCount> m_labelRects;
    std::array<QRectF, rowCount> m_valueRects;
};

} // namespace quorvel::ui
