#pragma once

#include "DesignScaledWidget.h"
#include "DisplayedCueState.h"
#include "PlaybackScheduler.h"

#include <QColor>
#include <QDateTime>
#include <QRectF>
#include <QString>

#include <functional>

namespace quorvel::ui {

// The top of the player header: today's date and the time of day on a rounded strip, and under
// it a thin bar in the displayed cue's playback colour. The time is read once a second; a tick
// whose texts are unchanged paints nothing, a changed one repaints only the value that changed.
// A click anywhere in the block asks for the fullscreen clock.
class CurrentClockBlockView : public DesignScaledWidget {
    Q_OBJECT

public:
    using NowSource = std::function<QDateTime()>;
    static constexpr double redrawInterval = 1.0;
    static constexpr double stripHeight = 72;
    static constexpr double statusBarGap = 8;
    static constexpr double statusBarHeight = 6;
    static constexpr double blockHeight = stripHeight + statusBarGap + statusBarHeight;

    // The local wall-clock time unless `now` is given. `scheduler` must outlive the view.
    explicit CurrentClockBlockView(PlaybackScheduler& scheduler, NowSource now = {}, QWidget* parent = nullptr);
    ~CurrentClockBlockView() override;

    QString dateText() const { return m_dateText; }
    QString timeText() const { return m_timeText; }
    // Where the two values are drawn, in design units.
    QRectF dateValueRect() const { return m_date.valueRect; }
    QRectF timeValueRect() const { return m_time.valueRect; }
    DisplayedCueState status() const { return m_status; }
    // The status bar's colour, for the current palette.
    QColor statusColor() const;
    void setStatus(DisplayedCueState status);

    double designHeightForWidth(double designWidth) const override;

signals:
    void clicked();

protected:
    void paintDesign(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    void designScaleChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Group {
        QString label;
        double valueSize = 0;
        double minimumScale = 1;
        // Laid out:
        double scale = 1;
        QRectF labelRect;
        QRectF valueRect;
    };

    void tick();
    void relayout();
    void updateDesignRect(const QRectF& designRect);
    void paintGroup(QPainter& painter, const Group& group, const QString& value) const;
    QRectF statusBarRect() const;

    PlaybackScheduler& m_scheduler;
    NowSource m_now;
    QString m_timeFormat;
    PlaybackScheduler::TaskId m_tickTask = PlaybackScheduler::noTask;
    QString m_dateText;
    QString m_timeText;
    DisplayedCueState m_status{DisplayedCueState::Kind::notLoaded};
    Group m_date;
    Group m_time;
    QRectF m_divider;
    bool m_pressed = false;
};

} // namespace quorvel::ui
