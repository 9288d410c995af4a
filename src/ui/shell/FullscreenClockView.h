#pragma once

#include "FullscreenClockColor.h"
#include "PlaybackScheduler.h"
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
// counted from its creation, and repaints only when the shown second has changed. Main thread
// only.
class FullscreenClockView : public QWidget {
    Q_OBJECT

public:
    using NowSource = std::function<QDateTime()>;
    static constexpr double redrawInterval = 1.0;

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
    };

    void tick();
    void applySelectedColor();
    void relayout();
    void drawLine(QPainter& painter, const Line& line, const QString& text) const;

    FullscreenClockColorSetting& m_colorSetting;
    PlaybackScheduler& m_scheduler;
    NowSource m_now;
    PlaybackScheduler::TaskId m_tickTask = PlaybackScheduler::noTask;
    QDateTime m_shownTime;
    Line m_title;
    Line m_date;
    Line m_time;
    std::array<FullscreenClockColorButton*, FullscreenClockColors::allCases.size()> m_buttons{};
};

} // namespace quorvel::ui
