#pragma once

#include "FullscreenClockColor.h"
#include "PlaybackScheduler.h"
#include "RollingDigitTransition.h"
#include "TabularDigitText.h"

#include <QDateTime>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace quorvel::ui {

class FullscreenClockColorButton;
class FullscreenClockColorSetting;

// The content of the clock window: the title, today's date and the time very large, in the chosen
// text colour, with the colour picker in the bottom-right corner. It takes the time once a second,
// counted from its creation, and repaints only when the shown second has changed: the digits that
// changed roll to their new values (RollingDigitTransition) in frames run by the same scheduler,
// and only their cells are painted again. Main thread only.
class FullscreenClockView : public QWidget {
    Q_OBJECT

public:
    using NowSource = std::function<QDateTime()>;
    static constexpr double redrawInterval = 1.0;
    // Seconds between the frames of a rolling change.
    static constexpr double frameInterval = 1.0 / 60;

    // The local wall-clock time unless `now` is given. `colorSetting` and `scheduler` must outlive
    // the view.
    FullscreenClockView(FullscreenClockColorSetting& colorSetting, PlaybackScheduler& scheduler,
                        NowSource now = {}, QWidget* parent = nullptr);
    ~FullscreenClockView() override;

    // The stored colour string, as the setting holds it (it may name no colour).
    QString selectedColor() const;
    QColor textColor() const;
    QColor backgroundColor() const;

    // The time of the last tick, which is what the view shows.
    QDateTime shownTime() const { return m_shownTime; }
    // The changes of the date and time lines towards the shown time.
    const RollingDigitTransition& dateTransition() const { return m_date.roll; }
    const RollingDigitTransition& timeTransition() const { return m_time.roll; }

    static QString titleText();
    // "HH:mm:ss" and "yyyy年M月d日" in Japanese with the Gregorian calendar.
    static QString timeText(const QDateTime& time);
    static QString dateText(const QDateTime& time);

    std::vector<FullscreenClockColorButton*> colorButtons() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Line {
        std::optional<TabularDigitText> text;
        QRectF rect;
        double opacity = 1;
        RollingDigitTransition roll;
    };

    void tick();
    void animationFrame();
    // The part of a line that its latest change repaints: the cells of the rolling characters, or
    // the whole line when all of it rolls.
    QRect rollingArea(const Line& line) const;
    // The cell of the character at `index` of the line's text, on whole pixels.
    QRect characterCell(const Line& line, qsizetype index) const;
    double lineStart(const Line& line, const QString& text) const;
    void applySelectedColor();
    void relayout();
    void drawLine(QPainter& painter, const Line& line, const QString& text) const;
    void drawRollingLine(QPainter& painter, const Line& line, double now) const;
    void drawLayer(QPainter& painter, const Line& line, const QString& text, double x,
                   RollingDigitTransition::Layer layer) const;

    FullscreenClockColorSetting& m_colorSetting;
    PlaybackScheduler& m_scheduler;
    NowSource m_now;
    PlaybackScheduler::TaskId m_tickTask = PlaybackScheduler::noTask;
    PlaybackScheduler::TaskId m_frameTask = PlaybackScheduler::noTask;
    QDateTime m_shownTime;
    Line m_title;
    Line m_date;
    Line m_time;
    std::array<FullscreenClockColorButton*, FullscreenClockColors::allCases.size()> m_buttons{};
};

} // namespace quorvel::ui
