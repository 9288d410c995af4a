#include "FullscreenClockView.h"

#include "SystemFont.h"

#include "FullscreenClockColorButton.h"
#include "FullscreenClockColorSetting.h"
#include "FullscreenClockLayout.h"

#include <QCalendar>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

const QLocale& japaneseLocale()
{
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

FullscreenClockView::FullscreenClockView(FullscreenClockColorSetting& colorSetting, PlaybackScheduler& scheduler,
                                         NowSource now, QWidget* parent)
    : QWidget(parent)
    , m_colorSetting(colorSetting)
    , m_scheduler(scheduler)
    , m_now(now ? std::move(now) : NowSource([] { return QDateTime::currentDateTime(); }))
    , m_shownTime(m_now())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_title.opacity = 0.72;
    m_date.opacity = 0.90;
    m_time.opacity = 1.0;

    for (std::size_t index = 0; index < m_buttons.size(); ++index) {
        const FullscreenClockColor color = FullscreenClockColors::allCases[index];
        auto* button = new FullscreenClockColorButton(color, this);
        connect(button, &QAbstractButton::clicked, this,
                [this, color] { m_colorSetting.setSelectedColor(FullscreenClockColors::rawValue(color)); });
        m_buttons[index] = button;
    }
    connect(&m_colorSetting, &FullscreenClockColorSetting::selectedColorChanged, this,
            &FullscreenClockView::applySelectedColor);
    applySelectedColor();
    relayout();

    m_tickTask = m_scheduler.scheduleRepeating(redrawInterval, [this] { tick(); });
}

FullscreenClockView::~FullscreenClockView()
{
    m_scheduler.cancel(m_tickTask);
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
    if (time.toSecsSinceEpoch() == m_shownTime.toSecsSinceEpoch())
        return;
    m_shownTime = time;
    // The title never changes; only the date and time lines need painting again.
    update(m_date.rect.united(m_time.rect).toAlignedRect());
}

void FullscreenClockView::applySelectedColor()
{
    const std::optional<FullscreenClockColor> selected = FullscreenClockColors::fromRawValue(selectedColor());
    for (FullscreenClockColorButton* button : m_buttons)
        button->setChecked(selected == button->color());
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
    const TabularDigitText fullSizeTime(SystemFont::font(layout.timeFontSize(), QFont::Bold));
    const double timeScale = layout.timeScaleToFit(fullSizeTime.width(widestTime));
    m_time.text.emplace(SystemFont::font(layout.timeFontSize() * timeScale, QFont::Bold));

    const std::array<QRectF, 3> lines =
        layout.stackLines(m_title.text->height(), m_date.text->height(), m_time.text->height());
    m_title.rect = lines[0];
    m_date.rect = lines[1];
    m_time.rect = lines[2];

    const double overhang = FullscreenClockColorButton::ringOverhang();
    for (std::size_t index = 0; index < m_buttons.size(); ++index) {
        const QRectF disc = layout.colorButton(int(index));
        m_buttons[index]->setGeometry(disc.adjusted(-overhang, -overhang, overhang, overhang).toAlignedRect());
    }
}

void FullscreenClockView::drawLine(QPainter& painter, const Line& line, const QString& text) const
{
    QColor color = textColor();
    color.setAlphaF(float(color.alphaF() * line.opacity));
    painter.setPen(color);
    const double width = line.text->width(text);
    line.text->draw(painter, QPointF(line.rect.center().x() - width / 2, line.rect.top() + line.text->ascent()),
                    text);
}

void FullscreenClockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    drawLine(painter, m_title, titleText());
    drawLine(painter, m_date, dateText(m_shownTime));
    drawLine(painter, m_time, timeText(m_shownTime));

    const FullscreenClockLayout layout(size());
    QPainterPath panel;
    panel.addRoundedRect(layout.pickerPanel(), FullscreenClockLayout::pickerCornerRadius,
                         FullscreenClockLayout::pickerCornerRadius);
    painter.fillPath(panel, pickerPanelColor());
}

} // namespace quorvel::ui
