/*
 * Draws two channel bars by copying from two prerendered pixmaps, one with lamps and segments
 * unlit and one with all of them lit. setLevels turns levels into ChannelStates and queues
 * repaints for the parts that differ; paintEvent lays down the unlit layer, copies lit pieces over
 * it and draws the level texts last. Size, scale, font, palette or background changes mark both
 * layers stale, and the next paint renders them again. Layout is in design units and is multiplied
 * by the scale where it meets widget pixels.
 */
#include "PeakMeterView.h"

#include "Appearance.h"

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
    const double position = PeakMeterScale::dm3MeterPosition(level);
    for (int i = 0; i < PeakMeterScale::segmentCount; ++i) {
        // The same rule as isSegmentLit, with the position worked out once for all 36 segments;
        // the two have to stay alike.
        const bool lit = position <= double(i) / (PeakMeterScale::segmentCount - 1);
        state.segments[i] = lit ? PeakMeterScale::segmentColour(i) : PeakMeterScale::SegmentState::unlit;
    }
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
        // Levels that look the same cost no repaint: −20.01 and −20.04 both read "-20.0 dBFS" and
        // light segments 21 to 35.
        if (next == current)
            continue;
        // The segments that change form one run (the bar lights from the bottom up), so one
        // rectangle covers them and nothing else.
        int first = -1;
        // From −21 up to −6 the lit run grows from 21–35 to 7–35, so first is 7 and last is 20.
        int last = -1;
        for (int i = 0; i < PeakMeterScale::segmentCount; ++i) {
            if (next.segments[i] != current.segments[i]) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        if (first >= 0)
            updateDesignRect(segmentRect(c, first).united(segmentRect(c, last)));
        if (next.clipping != current.clipping)
            updateDesignRect(lampRect(c));
        if (next.text != current.text)
            updateDesignRect(textRect(c));
        // update only queues a repaint, so paintEvent runs after this and reads the new state.
        current = std::move(next);
    }
}

void PeakMeterView::updateDesignRect(const QRectF& rect)
{
    const double s = designScale();
    const QRectF scaled(rect.x() * s, rect.y() * s, rect.width() * s, rect.height() * s);
    // Rounded outward to whole pixels plus one more on each side, which takes in antialiased
    // edges: 10.5 to 19.5 becomes 10 to 20, then 9 to 21.
    update(scaled.toAlignedRect().adjusted(-1, -1, 1, 1));
}

double PeakMeterView::channelLeft(int channel) const
{
    const double total = 2 * channelWidth + channelSpacing;
    // Both channels are centred as one block; in a widget narrower than the block they start at 0
    // and run out at the right only.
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
    // The colour is part of both layers, so a new one means rendering them again; an equal one is
    // dropped, as the panel sets it on every palette change.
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
    // Rendering waits for ensureCache in the next paintEvent, so several changes in a row cost one
    // rebuild.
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
    // The pixmap holds device pixels: 200 by 300 at a ratio of 2 makes 400 by 600. With its ratio
    // set, the painter still works in widget units, and the scale below turns these into design
    // units.
    QPixmap layer(size() * ratio);
    layer.setDevicePixelRatio(ratio);
    // Filled to the edges because the widget is declared opaque: nothing else paints what the
    // layer leaves out.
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
        // The bar starts lampHeight + 2 below the lamp's top in barRect; the marks line up with it
        // only while this 15, used again for footTop, equals that sum.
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
        // Lamp and segments are all that differs between the layers, so lit pieces can be copied
        // over the unlit layer without a visible join.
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
        // The outline's 2-unit pen straddles the edge, and the clip cuts off its outer half.
        // restore has to lift the clip again, or the next channel would be drawn inside this bar's
        // shape.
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
    const double s = designScale();
    const double ratio = devicePixelRatioF();
    const QRegion& region = event->region();
    // This is also what puts segments out: the unlit layer covers whatever was lit in the exposed
    // rectangle. The source is in device pixels, so at a ratio of 2 a rectangle at 10, 20 is read
    // from 20, 40.
    for (const QRect& exposed : region)
        painter.drawPixmap(exposed, m_unlitLayer,
                           QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio));
    const QRect bounds = region.boundingRect();
    const auto copyLit = [&](const QRectF& designRect) {
        // The bounding rectangle can take in ground between two exposed rectangles, hence the
        // second test against the region itself.
        const QRect target = QRectF(designRect.topLeft() * s, designRect.size() * s).toAlignedRect() & bounds;
        if (target.isEmpty() || !region.intersects(target))
            return;
        painter.drawPixmap(target, m_litLayer, QRectF(QPointF(target.topLeft()) * ratio, QSizeF(target.size()) * ratio));
    };
    for (int c = 0; c < 2; ++c) {
        const ChannelState& state = m_channels[c];
        for (int i = 0; i < PeakMeterScale::segmentCount; ++i)
            if (state.segments[i] != PeakMeterScale::SegmentState::unlit)
                copyLit(segmentRect(c, i));
        if (state.clipping)
            copyLit(lampRect(c));
    }
    // The texts are in neither layer, so they have to come after the unlit layer, which would
    // cover them.
    paintLevelTexts(painter, region);
}

void PeakMeterView::paintDesign(QPainter&)
{
    // Not used: paintEvent composes the cached layers in widget pixels.
}

void PeakMeterView::paintLevelTexts(QPainter& painter, const QRegion& region)
{
    QFont textFont = font();
    textFont.setPixelSize(11);
    textFont.setBold(true);
    const double s = designScale();
    m_levelText.setStyle(textFont, Appearance::of(*this).primaryText(), s, devicePixelRatioF());
    for (int c = 0; c < 2; ++c) {
        const QRectF design = textRect(c);
        const QRectF box(design.topLeft() * s, design.size() * s);
        if (!region.intersects(box.toAlignedRect()))
            continue;
        const QString& text = m_channels[c].text;
        if (m_levelText.draw(painter, box, text))
            continue;
        // A text the pieces cannot make (wider than its box): drawn directly, shrunk to 80 % at most.
        painter.save();
        painter.scale(s, s);
        QFont fitted = textFont;
        const double natural = QFontMetricsF(textFont).horizontalAdvance(text);
        // A text 80 wide in a box 70 wide gets 11 * 0.875 = 9.6, so 9 pixels; at the limit of 0.8
        // it gets 8.
        if (natural > design.width())
            fitted.setPixelSize(std::max(int(11 * std::max(design.width() / natural, 0.8)), 1));
        painter.setFont(fitted);
        painter.setPen(Appearance::of(*this).primaryText());
        painter.drawText(design, Qt::AlignCenter | Qt::TextSingleLine, text);
        // Back to widget pixels, which the next channel's box is measured in.
        painter.restore();
    }
}

} // namespace quorvel::ui
