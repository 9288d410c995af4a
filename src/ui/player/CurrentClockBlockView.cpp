/*
 * Keeps a date text and a time text in step with the clock, and lays them out and paints them in
 * design units above a status bar. The scheduler calls tick(), which compares fresh texts with the
 * stored ones and asks for repaints of the rectangles relayout() last computed. Painting uses the
 * stored texts and rectangles and does not read the clock. relayout() measures the stored time
 * text, so a new text has to be stored before it runs.
 */
#include "CurrentClockBlockView.h"

#include "Appearance.h"
#include "ClockStripText.h"
#include "PlayerFonts.h"
#include "TabularDigitText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace quorvel::ui {

namespace {

// In design units. The padding at both ends, the spacing on both sides of the divider and the
// divider's own width of 1 take 2 * 16 + 2 * 18 + 1 = 69 from the width the two groups can share.
constexpr double horizontalPadding = 16;
constexpr double groupSpacing = 18;
constexpr double dividerHeight = 48;
constexpr double labelValueSpacing = 1;
constexpr double labelSize = 13;
constexpr double cornerRadius = 10;
// Line boxes as tall as the text needs: 1.2 times the font size.
constexpr double lineFactor = 1.2;

QFont valueFont(double size)
{
    return PlayerFonts::system(size, QFont::Bold);
}

// Every date and time text is as wide as these, since their digits are.
const QString& widestDate()
{
    static const QString text = ClockStripText::currentDateText(QDate(2000, 12, 30));
    return text;
}

} // namespace

CurrentClockBlockView::CurrentClockBlockView(PlaybackScheduler& scheduler, NowSource now, QWidget* parent)
    : DesignScaledWidget(parent)
    , m_scheduler(scheduler)
    , m_now(now ? std::move(now) : NowSource([] { return QDateTime::currentDateTime(); }))
{
    m_date.label = QStringLiteral("年月日");
    m_date.valueSize = 30;
    m_date.minimumScale = 0.72;
    m_time.label = QStringLiteral("現在時刻");
    m_time.valueSize = 36;
    m_time.minimumScale = 0.65;
    setToolTip(QStringLiteral("現在時刻を別ウインドウで全画面表示"));
    setCursor(Qt::PointingHandCursor);

    const QDateTime time = m_now();
    m_dateText = ClockStripText::currentDateText(time.date());
    m_timeText = ClockStripText::currentTimeText(time.time());
    // Reads each group's label, size and floor as well as m_timeText, so all of them are set
    // first.
    relayout();
    m_tickTask = m_scheduler.scheduleRepeating(redrawInterval, [this] { tick(); });
}

CurrentClockBlockView::~CurrentClockBlockView()
{
    // The repeating task captures this, so it must not outlive the view.
    m_scheduler.cancel(m_tickTask);
}

double CurrentClockBlockView::designHeightForWidth(double) const
{
    return blockHeight;
}

QColor CurrentClockBlockView::statusColor() const
{
    return m_status.statusColor(Appearance::of(*this));
}

void CurrentClockBlockView::setStatus(DisplayedCueState status)
{
    if (status == m_status)
        return;
    m_status = status;
    updateDesignRect(statusBarRect());
}

void CurrentClockBlockView::tick()
{
    const QDateTime time = m_now();
    const QString date = ClockStripText::currentDateText(time.date());
    const QString clock = ClockStripText::currentTimeText(time.time());
    if (date != m_dateText) {
        m_dateText = date;
        // No new layout is needed: the date's width comes from widestDate(), not from the text
        // shown.
        updateDesignRect(m_date.valueRect);
    }
    if (clock != m_timeText) {
        // A format without leading zeros ("9:59:59" → "10:00:00") changes its width.
        const bool widthMayChange = clock.size() != m_timeText.size();
        m_timeText = clock;
        if (widthMayChange)
            relayout();
        updateDesignRect(m_time.valueRect);
    }
}

void CurrentClockBlockView::resizeEvent(QResizeEvent* event)
{
    DesignScaledWidget::resizeEvent(event);
    relayout();
}

void CurrentClockBlockView::designScaleChanged()
{
    relayout();
}

void CurrentClockBlockView::relayout()
{
    const double width = designSize().width();
    const double labelHeight = labelSize * lineFactor;
    const QFontMetricsF labelMetrics(PlayerFonts::headline());

    // Values shrink together to fit the strip's width, each no further than its own floor.
    const auto naturalWidth = [&](const Group& group, const QString& text) {
        return std::max(TabularDigitText(valueFont(group.valueSize)).width(text),
                        labelMetrics.horizontalAdvance(group.label));
    };
    // Zeros stand in for the digits, so times that differ only in their digits get the same
    // layout.
    const QString widestTime = QString(m_timeText).replace(QRegularExpression(QStringLiteral("\\d")), QStringLiteral("0"));
    const double dateWidth = naturalWidth(m_date, widestDate());
    const double timeWidth = naturalWidth(m_time, widestTime);
    const double room = width - 2 * horizontalPadding - 2 * groupSpacing - 1;
    // With 450 of text in a room of 315, fit is 0.70: the date stops at its floor of 0.72 while
    // the time takes 0.70. A room below zero gives a negative fit, which the floors replace. The
    // test on the sum avoids a division by zero.
    const double fit = dateWidth + timeWidth > 0 ? std::min(1.0, room / (dateWidth + timeWidth)) : 1.0;
    m_date.scale = std::max(fit, m_date.minimumScale);
    m_time.scale = std::max(fit, m_time.minimumScale);

    const auto place = [&](Group& group, double left, double groupWidth) {
        const double valueHeight = group.valueSize * group.scale * lineFactor;
        // Centres label, gap and value as one stack in the strip. An unshrunk date is 15.6 + 1 +
        // 36 = 52.6 high and starts at 9.7; an unshrunk time is 59.8 high and starts at 6.1.
        const double top = (stripHeight - (labelHeight + labelValueSpacing + valueHeight)) / 2;
        group.labelRect = QRectF(left, top, groupWidth, labelHeight);
        group.valueRect = QRectF(left, top + labelHeight + labelValueSpacing, groupWidth, valueHeight);
    };
    double x = horizontalPadding;
    const double dateGroupWidth = dateWidth * m_date.scale;
    place(m_date, x, dateGroupWidth);
    x += dateGroupWidth + groupSpacing;
    m_divider = QRectF(x, (stripHeight - dividerHeight) / 2, 1, dividerHeight);
    x += 1 + groupSpacing;
    place(m_time, x, std::max(timeWidth * m_time.scale, width - horizontalPadding - x));
    update();
}

void CurrentClockBlockView::updateDesignRect(const QRectF& designRect)
{
    const double s = designScale();
    // toAlignedRect() rounds outwards to whole pixels, and one more pixel on each side leaves room
    // for antialiased edges. At scale 1.5 a span from 26.3 to 62.3 becomes 39.45 to 93.45, then 39
    // to 94, then 38 to 95.
    update(QRectF(designRect.topLeft() * s, designRect.size() * s).toAlignedRect().adjusted(-1, -1, 1, 1));
}

QRectF CurrentClockBlockView::statusBarRect() const
{
    return QRectF(0, stripHeight + statusBarGap, designSize().width(), statusBarHeight);
}

void CurrentClockBlockView::paintGroup(QPainter& painter, const Group& group, const QString& value) const
{
    const Appearance appearance = Appearance::of(*this);
    const QFont labelFont = PlayerFonts::headline();
    const QFontMetricsF labelMetrics(labelFont);
    painter.setFont(labelFont);
    painter.setPen(appearance.secondaryText());
    // drawText() takes the baseline, and half of ascent minus descent below the centre puts the
    // text in the middle. With ascent 12 and descent 4 the baseline is 4 below the centre and the
    // text reaches 8 to each side.
    painter.drawText(QPointF(group.labelRect.left(),
                             group.labelRect.center().y() + (labelMetrics.ascent() - labelMetrics.descent()) / 2),
                     group.label);

    const TabularDigitText text(valueFont(group.valueSize * group.scale));
    const QFontMetricsF valueMetrics(text.font());
    painter.setPen(appearance.primaryText());
    painter.save();
    // Keeps the value inside the rectangle that tick() repaints; anything drawn outside it could
    // be left behind when the text changes.
    painter.setClipRect(group.valueRect);
    text.draw(painter,
              QPointF(group.valueRect.left(),
                      group.valueRect.center().y() + (valueMetrics.ascent() - valueMetrics.descent()) / 2),
              value);
    painter.restore();
}

void CurrentClockBlockView::paintDesign(QPainter& painter)
{
    const Appearance appearance = Appearance::of(*this);
    const double width = designSize().width();

    QPainterPath strip;
    strip.addRoundedRect(QRectF(0.5, 0.5, width - 1, stripHeight - 1), cornerRadius, cornerRadius);
    painter.fillPath(strip, appearance.windowBackground());
    painter.setPen(QPen(appearance.separator(), 1));
    painter.drawPath(strip);

    paintGroup(painter, m_date, m_dateText);
    painter.fillRect(m_divider, appearance.separator());
    paintGroup(painter, m_time, m_timeText);

    QPainterPath bar;
    bar.addRoundedRect(statusBarRect(), 2, 2);
    painter.fillPath(bar, m_status.statusColor(appearance));
}

void CurrentClockBlockView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    if (!m_pressed)
        DesignScaledWidget::mousePressEvent(event);
}

void CurrentClockBlockView::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release clears the flag, and so does pressing another button while the left one is held.
    // Releasing outside the block therefore cancels the click.
    const bool wasPressed = std::exchange(m_pressed, false);
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace quorvel::ui
