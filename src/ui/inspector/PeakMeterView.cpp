#include "PeakMeterView.h"

#include "Appearance.h"
#include "TabularDigitText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

namespace {

QColor segmentColour(const Appearance& appearance, PeakMeterScale::SegmentState state)
{
    switch (state) {
    case PeakMeterScale::SegmentState::red:
        return appearance.red();
    case PeakMeterScale::SegmentState::yellow:
        return appearance.yellow();
    case PeakMeterScale::SegmentState::green:
        return appearance.green();
    case PeakMeterScale::SegmentState::unlit:
        break;
    }
    return QColor::fromRgbF(0, 0, 0, 0.82f);
}

// Channel labels and level texts.
const char* const channelLabels[2] = {"L", "R"};

} // namespace

PeakMeterView::PeakMeterView(QWidget* parent)
    : DesignScaledWidget(parent)
{
    // Every pixel is painted from the cached layers, so nothing behind needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_channels[0] = m_channels[1] = stateFor(float(PeakMeterScale::silence));
    m_background = Appearance::of(*this).windowBackground();
}

PeakMeterView::ChannelState PeakMeterView::stateFor(float level)
{
    ChannelState state;
    for (int i = 0; i < PeakMeterScale::segmentCount; ++i)
        state.segments[i] = PeakMeterScale::segmentState(i, level);
    state.clipping = PeakMeterScale::isClipping(level);
    state.text = PeakMeterScale::levelText(level);
    return state;
}

void PeakMeterView::setLevels(float left, float right)
{
    const std::array<float, 2> levels{left, right};
    for (int c = 0; c < 2; ++c) {
        ChannelState next = stateFor(levels[c]);
        ChannelState& current = m_channels[c];
        if (next == current)
            continue;
        for (int i = 0; i < PeakMeterScale::segmentCount; ++i)
            if (next.segments[i] != current.segments[i])
                updateDesignRect(segmentRect(c, i));
        if (next.clipping != current.clipping)
            updateDesignRect(lampRect(c));
        if (next.text != current.text)
            updateDesignRect(textRect(c));
        current = std::move(next);
    }
}

void PeakMeterView::updateDesignRect(const QRectF& rect)
{
    const double s = designScale();
    const QRectF scaled(rect.x() * s, rect.y() * s, rect.width() * s, rect.height() * s);
    update(scaled.toAlignedRect().adjusted(-1, -1, 1, 1));
}

double PeakMeterView::channelLeft(int channel) const
{
    const double total = 2 * channelWidth + channelSpacing;
    const double left = std::max((designSize().width() - total) / 2, 0.0);
    return left + channel * (channelWidth + channelSpacing);
}

double PeakMeterView::rowLeft(int channel) const
{
    return channelLeft(channel) + (channelWidth - scaleColumnWidth - barWidth) / 2;
}

QRectF PeakMeterView::textRect(int channel) const
{
    return QRectF(channelLeft(channel), 0, channelWidth, textHeight);
}

QRectF PeakMeterView::lampRect(int channel) const
{
    return QRectF(rowLeft(channel) + scaleColumnWidth, textHeight + columnSpacing, barWidth, lampHeight);
}

QRectF PeakMeterView::barRect(int channel) const
{
    const QRectF lamp = lampRect(channel);
    return QRectF(lamp.left(), lamp.bottom() + 2, barWidth, barHeight);
}

QRectF PeakMeterView::segmentRect(int channel, int segment) const
{
    const QRectF bar = barRect(channel);
    return PeakMeterScale::segmentRect(segment, bar.size()).translated(bar.topLeft());
}

void PeakMeterView::setBackgroundColour(const QColor& colour)
{
    if (colour == m_background)
        return;
    m_background = colour;
    invalidateCache();
}

void PeakMeterView::resizeEvent(QResizeEvent* event)
{
    DesignScaledWidget::resizeEvent(event);
    invalidateCache();
}

void PeakMeterView::changeEvent(QEvent* event)
{
    DesignScaledWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        invalidateCache();
}

void PeakMeterView::designScaleChanged()
{
    invalidateCache();
}

void PeakMeterView::invalidateCache()
{
    m_cacheValid = false;
    update();
}

void PeakMeterView::ensureCache()
{
    if (m_cacheValid)
        return;
    m_unlitLayer = renderLayer(false);
    m_litLayer = renderLayer(true);
    m_cacheValid = true;
}

QPixmap PeakMeterView::renderLayer(bool lit) const
{
    const double ratio = devicePixelRatioF();
    QPixmap layer(size() * ratio);
    layer.setDevicePixelRatio(ratio);
    layer.fill(m_background);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(designScale(), designScale());
    paintLayer(painter, lit);
    return layer;
}

void PeakMeterView::paintLayer(QPainter& painter, bool lit) const
{
    const Appearance appearance = Appearance::of(*this);
    QFont markFont = font();
    markFont.setPixelSize(11);
    markFont.setWeight(QFont::DemiBold);
    QFont captionFont = font();
    captionFont.setPixelSize(10);
    captionFont.setBold(true);
    QFont headlineFont = font();
    headlineFont.setPixelSize(13);
    headlineFont.setWeight(QFont::DemiBold);

    for (int c = 0; c < 2; ++c) {
        const double left = rowLeft(c);
        const double scaleTop = textHeight + columnSpacing + 15;
        painter.setPen(appearance.secondaryText());
        painter.setFont(markFont);
        for (int i = 0; i < PeakMeterScale::markCount; ++i) {
            const double y = scaleTop + PeakMeterScale::markY(i, barHeight);
            painter.drawText(QRectF(left, y - 7, scaleColumnWidth, 14), Qt::AlignCenter, PeakMeterScale::markLabel(i));
        }
        const double footTop = textHeight + columnSpacing + 15 + barHeight + 6;
        painter.setFont(captionFont);
        painter.drawText(QRectF(left, footTop, scaleColumnWidth, 20), Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("dB"));
        painter.setPen(appearance.primaryText());
        painter.setFont(headlineFont);
        painter.drawText(QRectF(left + scaleColumnWidth, footTop, barWidth, 20), Qt::AlignHCenter | Qt::AlignBottom,
                         QString::fromLatin1(channelLabels[c]));

        // Clip lamp.
        QColor lamp = appearance.red();
        if (!lit)
            lamp.setAlphaF(0.2f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(lamp);
        painter.drawRoundedRect(lampRect(c), 3, 3);

        // Bar: dark body clipped to its shape, outlined, segments inside.
        const QRectF bar = barRect(c);
        QPainterPath shape;
        shape.addRoundedRect(bar, 3, 3);
        painter.save();
        painter.setClipPath(shape);
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.9f));
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < PeakMeterScale::segmentCount; ++i) {
            const PeakMeterScale::SegmentState state =
                lit ? PeakMeterScale::segmentColour(i) : PeakMeterScale::SegmentState::unlit;
            painter.setBrush(segmentColour(appearance, state));
            painter.drawRoundedRect(segmentRect(c, i), 1, 1);
        }
        painter.restore();
    }
}

void PeakMeterView::paintEvent(QPaintEvent* event)
{
    ensureCache();
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.drawPixmap(exposed, m_unlitLayer, QRectF(QRectF(exposed).topLeft() * devicePixelRatioF(),
                                                     QSizeF(exposed.size()) * devicePixelRatioF()));
    const double s = designScale();
    const double ratio = devicePixelRatioF();
    const auto copyLit = [&](const QRectF& designRect) {
        const QRect target = QRectF(designRect.topLeft() * s, designRect.size() * s).toAlignedRect() & exposed;
        if (target.isEmpty())
            return;
        painter.drawPixmap(target, m_litLayer,
                           QRectF(QPointF(target.topLeft()) * ratio, QSizeF(target.size()) * ratio));
    };
    for (int c = 0; c < 2; ++c) {
        const ChannelState& state = m_channels[c];
        for (int i = 0; i < PeakMeterScale::segmentCount; ++i)
            if (state.segments[i] != PeakMeterScale::SegmentState::unlit)
                copyLit(segmentRect(c, i));
        if (state.clipping)
            copyLit(lampRect(c));
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(s, s);
    paintDesign(painter);
}

void PeakMeterView::paintDesign(QPainter& painter)
{
    // The moving texts, digits of equal width so that the text does not jitter; everything else
    // comes from the layers.
    const Appearance appearance = Appearance::of(*this);
    QFont textFont = font();
    textFont.setPixelSize(11);
    textFont.setBold(true);
    painter.setPen(appearance.primaryText());
    for (int c = 0; c < 2; ++c) {
        const QRectF box = textRect(c);
        const QString& text = m_channels[c].text;
        if (!m_levelText || m_levelText->font() != textFont)
            m_levelText.emplace(textFont);
        const TabularDigitText* digits = &*m_levelText;
        std::optional<TabularDigitText> shrunk;
        const double natural = digits->width(text);
        // Shrinks to 80 % at most to fit its box.
        if (natural > box.width()) {
            QFont smaller = textFont;
            smaller.setPixelSize(std::max(int(11 * std::max(box.width() / natural, 0.8)), 1));
            shrunk.emplace(smaller);
            digits = &*shrunk;
        }
        const double width = digits->width(text);
        const QPointF baseline(box.center().x() - width / 2, box.top() + (box.height() - digits->height()) / 2
                                                                + digits->ascent());
        painter.setFont(digits->font());
        digits->draw(painter, baseline, text);
    }
}

} // namespace quorvel::ui
