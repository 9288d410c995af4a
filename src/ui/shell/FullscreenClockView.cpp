/*
 * Draws the clock from two scheduler tasks: a lasting one-second tick and a frame task that exists
 * only while characters roll. tick() hands new texts to the lines' transitions and invalidates the
 * area they touch; paintEvent() then reads the same transitions at the scheduler's current time.
 * relayout() fills each line's font and rectangle, so it has to run before anything is measured or
 * drawn. A colour click goes to the shared setting, whose signal brings it back to the buttons and
 * the painting.
 */
#include "FullscreenClockView.h"

#include "SystemFont.h"

#include "FullscreenClockColorButton.h"
#include "FullscreenClockColorSetting.h"
#include "FullscreenClockLayout.h"

#include <QCalendar>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QRegion>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

const QLocale& japaneseLocale()
{
    // A fixed locale keeps the texts the same whatever language the system uses.
    static const QLocale locale(QLocale::Japanese, QLocale::Japan);
    return locale;
}

const QCalendar& gregorianCalendar()
{
    static const QCalendar calendar(QCalendar::System::Gregorian);
    return calendar;
}


// The picker's panel stands in for a translucent material: the application's window colour,
// partly see-through over the clock's background.
QColor pickerPanelColor()
{
    QColor color = QGuiApplication::palette().color(QPalette::Window);
    color.setAlphaF(0.72f);
    return color;
}

// Every time text has the same width, since its digits do; this one stands for all of them.
const QString widestTime = QStringLiteral("00:00:00");

} // namespace

// m_shownTime is initialised by calling m_now, so m_now must stay declared before it in the class.
FullscreenClockView::FullscreenClockView(FullscreenClockColorSetting& colorSetting, PlaybackScheduler& scheduler,
                                         NowSource now, QWidget* parent)
    : QWidget(parent)
    , m_colorSetting(colorSetting)
    , m_scheduler(scheduler)
    , m_now(now ? std::move(now) : NowSource([] { return QDateTime::currentDateTime(); }))
    , m_shownTime(m_now())
{
    // Qt no longer clears the background, so paintEvent() has to fill its whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_title.opacity = 0.72;
    m_date.opacity = 0.90;
    m_time.opacity = 1.0;
    // Both lines start from the time just taken, which gives the first tick a text to compare
    // with.
    m_date.roll = RollingDigitTransition(dateText(m_shownTime));
    m_time.roll = RollingDigitTransition(timeText(m_shownTime));

    for (std::size_t index = 0; index < m_buttons.size(); ++index) {
        const FullscreenClockColor color = FullscreenClockColors::allCases[index];
        auto* button = new FullscreenClockColorButton(color, this);
        // The click only writes the setting; the checked state follows from selectedColorChanged.
        // The colour is captured by value because the loop variable is gone by the time of a
        // click.
        connect(button, &QAbstractButton::clicked, this,
                [this, color] { m_colorSetting.setSelectedColor(FullscreenClockColors::rawValue(color)); });
        m_buttons[index] = button;
    }
    connect(&m_colorSetting, &FullscreenClockColorSetting::selectedColorChanged, this,
            &FullscreenClockView::applySelectedColor);
    // The signal reports later changes only, so the stored colour is applied once by hand.
    applySelectedColor();
    relayout();

    // Started last, since tick() measures characters with the fonts that relayout() creates.
    m_tickTask = m_scheduler.scheduleRepeating(redrawInterval, [this] { tick(); });
}

FullscreenClockView::~FullscreenClockView()
{
    // Both callbacks capture this and the scheduler outlives the view, so neither task may stay
    // behind. The frame task is noTask when nothing rolls.
    m_scheduler.cancel(m_tickTask);
    m_scheduler.cancel(m_frameTask);
}

QString FullscreenClockView::selectedColor() const
{
    return m_colorSetting.selectedColor();
}

QColor FullscreenClockView::textColor() const
{
    return FullscreenClockColors::textColorForStoredValue(selectedColor());
}

QColor FullscreenClockView::backgroundColor() const
{
    return FullscreenClockColors::backgroundColorForStoredValue(selectedColor());
}

QString FullscreenClockView::titleText()
{
    return QStringLiteral("現在時刻");
}

QString FullscreenClockView::timeText(const QDateTime& time)
{
    return japaneseLocale().toString(time, u"HH:mm:ss", gregorianCalendar());
}

QString FullscreenClockView::dateText(const QDateTime& time)
{
    return japaneseLocale().toString(time, u"yyyy年M月d日", gregorianCalendar());
}

std::vector<FullscreenClockColorButton*> FullscreenClockView::colorButtons() const
{
    return {m_buttons.begin(), m_buttons.end()};
}

void FullscreenClockView::tick()
{
    const QDateTime time = m_now();
    // Whole seconds are compared, not elapsed time: 12:00:00.950 and 12:00:01.010 differ,
    // 12:00:01.010 and 12:00:01.990 do not. A clock set back also counts as a change.
    if (time.toSecsSinceEpoch() == m_shownTime.toSecsSinceEpoch())
        return;
    m_shownTime = time;
    // Rolls are timed by the scheduler's clock, the same one painting uses; the wall clock
    // supplies only the texts.
    const double now = m_scheduler.now();
    const QString date = dateText(time);
    const QString clock = timeText(time);
    // The title never changes; of the date and time only the characters that changed are painted.
    QRegion changed;
    if (date != m_date.roll.text()) {
        // change() comes before rollingArea(), which reads the positions of the latest change.
        m_date.roll.change(date, now);
        changed += rollingArea(m_date);
    }
    if (clock != m_time.roll.text()) {
        m_time.roll.change(clock, now);
        changed += rollingArea(m_time);
    }
    if (changed.isEmpty())
        return;
    update(changed);
    // One frame task serves both lines, and a roll that is still running keeps the task it has.
    if (m_frameTask == PlaybackScheduler::noTask)
        m_frameTask = m_scheduler.scheduleRepeating(frameInterval, [this] { animationFrame(); });
}

void FullscreenClockView::animationFrame()
{
    const double now = m_scheduler.now();
    QRegion changed;
    bool rolling = false;
    // For example, a roll that ended 5 ms ago is not rolling now but was 16.7 ms ago, so its last
    // state still gets painted.
    for (const Line* line : {&m_date, &m_time}) {
        // A line that finished its roll since the last frame is painted once more, at rest.
        if (line->roll.isRolling(now) || line->roll.isRolling(now - frameInterval))
            changed += rollingArea(*line);
        rolling = rolling || line->roll.isRolling(now);
    }
    update(changed);
    if (!rolling) {
        // The task ends itself from its own callback; resetting the id lets the next tick start a
        // new one.
        m_scheduler.cancel(m_frameTask);
        m_frameTask = PlaybackScheduler::noTask;
    }
}

double FullscreenClockView::lineStart(const Line& line, const QString& text) const
{
    // Falls left of the line when the text is wider than it, so both ends are cut equally.
    return line.rect.center().x() - line.text->width(text) / 2;
}

QRect FullscreenClockView::characterCell(const Line& line, qsizetype index) const
{
    const QString& text = line.roll.text();
    // Measured in the new text, not the previous one. toAlignedRect() rounds outwards, so
    // neighbouring cells can share a pixel column.
    const double left = lineStart(line, text) + line.text->characterOffset(text, index);
    return QRectF(left, line.rect.top(), line.text->characterWidth(text, index), line.rect.height()).toAlignedRect();
}

QRect FullscreenClockView::rollingArea(const Line& line) const
{
    // When everything rolls, the old and new texts may start at different places, so single cells
    // would not cover both.
    if (line.roll.rollsWholeText())
        return line.rect.toAlignedRect();
    // This grows into one bounding rectangle: for rolling positions 4, 6 and 7 it also covers the
    // resting character at 5.
    QRect area;
    for (const qsizetype index : line.roll.rollingPositions())
        area |= characterCell(line, index);
    // Antialiased edges reach into the next pixel.
    return area.adjusted(-1, 0, 1, 0);
}

void FullscreenClockView::applySelectedColor()
{
    // A stored string that names no colour gives an empty optional, which equals no button's
    // colour, so all of them end up unchecked.
    const std::optional<FullscreenClockColor> selected = FullscreenClockColors::fromRawValue(selectedColor());
    for (FullscreenClockColorButton* button : m_buttons)
        button->setChecked(selected == button->color());
    // Text and background both depend on the colour, so the whole view is repainted.
    update();
}

void FullscreenClockView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void FullscreenClockView::relayout()
{
    const FullscreenClockLayout layout(size());
    m_title.text.emplace(SystemFont::font(layout.titleFontSize(), QFont::DemiBold));
    m_date.text.emplace(SystemFont::font(layout.dateFontSize(), QFont::DemiBold));
    // The time is measured at full size, then its font is built again at the size that fits: a
    // scale of 0.8 turns 72 into 57.6.
    const TabularDigitText fullSizeTime(SystemFont::font(layout.timeFontSize(), QFont::Bold));
    const double timeScale = layout.timeScaleToFit(fullSizeTime.width(widestTime));
    m_time.text.emplace(SystemFont::font(layout.timeFontSize() * timeScale, QFont::Bold));

    // The heights must come from the final fonts, after the time has been scaled.
    const std::array<QRectF, 3> lines =
        layout.stackLines(m_title.text->height(), m_date.text->height(), m_time.text->height());
    m_title.rect = lines[0];
    m_date.rect = lines[1];
    m_time.rect = lines[2];

    // With an overhang of 2 on each side, a 34 wide disc gets a 38 wide widget.
    const double overhang = FullscreenClockColorButton::ringOverhang();
    for (std::size_t index = 0; index < m_buttons.size(); ++index) {
        const QRectF disc = layout.colorButton(int(index));
        m_buttons[index]->setGeometry(disc.adjusted(-overhang, -overhang, overhang, overhang).toAlignedRect());
    }
}

void FullscreenClockView::drawLine(QPainter& painter, const Line& line, const QString& text) const
{
    drawLayer(painter, line, text, lineStart(line, text), {});
}

void FullscreenClockView::drawLayer(QPainter& painter, const Line& line, const QString& text, double x,
                                    RollingDigitTransition::Layer layer) const
{
    if (layer.opacity <= 0)
        return;
    QColor color = textColor();
    // The opacities multiply: an opaque colour on the date line (0.90) in a half-faded layer (0.5)
    // is drawn at 0.45.
    color.setAlphaF(float(color.alphaF() * line.opacity * layer.opacity));
    painter.setPen(color);
    // The layer's offset is a share of the line height; positive values move the text down.
    const double baseline = line.rect.top() + line.text->ascent() + layer.offset * line.rect.height();
    line.text->draw(painter, QPointF(x, baseline), text);
}

void FullscreenClockView::drawRollingLine(QPainter& painter, const Line& line, double now) const
{
    const RollingDigitTransition& roll = line.roll;
    if (!roll.isRolling(now)) {
        drawLine(painter, line, roll.text());
        return;
    }
    painter.save();
    if (roll.rollsWholeText()) {
        // The clip keeps the moving texts from running into the neighbouring lines.
        painter.setClipRect(line.rect, Qt::IntersectClip);
        drawLayer(painter, line, roll.previousText(), lineStart(line, roll.previousText()), roll.outgoing(now));
        drawLayer(painter, line, roll.text(), lineStart(line, roll.text()), roll.incoming(now));
        painter.restore();
        return;
    }
    // The characters that stay are drawn around the rolling ones, each of which is drawn in its
    // own cell.
    QRegion rest(line.rect.toAlignedRect());
    for (const qsizetype index : roll.rollingPositions())
        rest -= characterCell(line, index);
    // Without the cut-out cells, the new characters would already show at rest beneath their own
    // roll.
    painter.setClipRegion(rest, Qt::IntersectClip);
    drawLine(painter, line, roll.text());
    painter.restore();
    const double start = lineStart(line, roll.text());
    for (const qsizetype index : roll.rollingPositions()) {
        // The text is placed at its unrounded position, as in drawLine(), so a character does not
        // jump when its roll ends; only the clip uses the rounded cell.
        const double left = start + line.text->characterOffset(roll.text(), index);
        painter.save();
        painter.setClipRect(characterCell(line, index), Qt::IntersectClip);
        drawLayer(painter, line, roll.previousText().mid(index, 1), left, roll.outgoing(now));
        drawLayer(painter, line, roll.text().mid(index, 1), left, roll.incoming(now));
        painter.restore();
    }
}

void FullscreenClockView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), backgroundColor());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const double now = m_scheduler.now();
    // Lines outside the event's rectangle are skipped, which spares the title during ordinary
    // ticks.
    if (event->rect().intersects(m_title.rect.toAlignedRect()))
        drawLine(painter, m_title, titleText());
    if (event->rect().intersects(m_date.rect.toAlignedRect()))
        drawRollingLine(painter, m_date, now);
    if (event->rect().intersects(m_time.rect.toAlignedRect()))
        drawRollingLine(painter, m_time, now);

    // Buttons are child widgets and paint themselves over this panel afterwards. The early return
    // below means that anything painted after the panel would be skipped too.
    const FullscreenClockLayout layout(size());
    if (!event->rect().intersects(layout.pickerPanel().toAlignedRect()))
        return;
    QPainterPath panel;
    panel.addRoundedRect(layout.pickerPanel(), FullscreenClockLayout::pickerCornerRadius,
                         FullscreenClockLayout::pickerCornerRadius);
    painter.fillPath(panel, pickerPanelColor());
}

} // namespace quorvel::ui
