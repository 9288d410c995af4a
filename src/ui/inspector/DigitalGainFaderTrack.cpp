/*
 * Paints the scale, slot, ticks and knob, and turns the pointer's position into values. The
 * pointer never moves the knob directly: editAt emits valueEdited, and the knob follows when
 * setValue is called. m_dragging spans the time from an accepted press to the release or a lock,
 * and editingFinished is sent as it ends.
 */
#include "DigitalGainFaderTrack.h"

#include "Appearance.h"
#include "GainFaderScale.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel::ui {

DigitalGainFaderTrack::DigitalGainFaderTrack(QWidget* parent)
    : DesignScaledWidget(parent)
{
    setAccessibleName(QStringLiteral("Master"));
}

void DigitalGainFaderTrack::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void DigitalGainFaderTrack::setLocked(bool locked)
{
    m_locked = locked;
    // A lock in mid-drag closes the edit at once. With m_dragging cleared, the later release
    // returns early and sends no second editingFinished.
    if (locked && m_dragging) {
        m_dragging = false;
        emit editingFinished();
    }
}

QRectF DigitalGainFaderTrack::trackRect() const
{
    const QSizeF size = designSize();
    // Column, gap and track take 30 + 6 + 54 = 90 and are centred: at a width of 104, left is 7
    // and the track runs from 43 to 97. Below 90 the column stays at the left edge.
    const double left = std::max((size.width() - scaleWidth - spacing - trackWidth) / 2, 0.0);
    return QRectF(left + scaleWidth + spacing, 0, trackWidth, size.height());
}

QRectF DigitalGainFaderTrack::knobRect() const
{
    const QRectF track = trackRect();
    // On a track 274 high, 0 dB centres the knob at 24 and −60 dB at 250, so the 42-high knob
    // stays inside at both ends.
    const double centreY = GainFaderScale::y(m_value, track.height());
    return QRectF(track.center().x() - knobWidth / 2, centreY - knobHeight / 2, knobWidth, knobHeight);
}

void DigitalGainFaderTrack::paintDesign(QPainter& painter)
{
    const Appearance appearance = Appearance::of(*this);
    const QRectF track = trackRect();
    const double height = track.height();

    // Scale column.
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    labelFont.setWeight(QFont::DemiBold);
    painter.setFont(labelFont);
    painter.setPen(appearance.secondaryText());
    const double scaleCentre = track.left() - spacing - scaleWidth + 18;
    const auto drawLabel = [&](const QString& text, double y) {
        painter.drawText(QRectF(scaleCentre - 20, y - 8, 40, 16), Qt::AlignCenter, text);
    };
    for (const GainFaderScale::Mark& mark : GainFaderScale::scaleValues())
        drawLabel(mark.label, GainFaderScale::y(mark.value, height));
    // Not one of the scale's marks: −60 is the lowest value and sits at 250 of 274, while this
    // label is centred lower, at 272.
    drawLabel(QStringLiteral("−∞"), height - 2);

    // Slot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.76f));
    const QRectF slot(track.center().x() - 4, 0, 8, height);
    painter.drawRoundedRect(slot, 4, 4);

    // Ticks.
    QColor tick = appearance.secondaryText();
    tick.setAlphaF(tick.alphaF() * 0.5f);
    for (int i = 0; i < GainFaderScale::tickCount; ++i) {
        painter.setPen(QPen(tick, i % 2 == 0 ? 1.5 : 1.0));
        const double y = GainFaderScale::tickY(i, height);
        painter.drawLine(QPointF(track.center().x() - 13, y), QPointF(track.center().x() + 13, y));
    }

    // Knob.
    const QRectF knob = knobRect();
    QLinearGradient face(knob.topLeft(), knob.bottomLeft());
    face.setColorAt(0, QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    face.setColorAt(0.5, QColor::fromRgbF(0.48f, 0.48f, 0.48f));
    face.setColorAt(1, QColor::fromRgbF(0.88f, 0.88f, 0.88f));
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.7f), 2));
    painter.setBrush(face);
    painter.drawRoundedRect(knob, 7, 7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.58f));
    painter.drawRect(QRectF(knob.left() + 1, knob.center().y() - 2, knob.width() - 2, 4));
    // A translucent grey laid over the finished knob marks it as not operable.
    if (!isEnabled() || m_locked) {
        painter.setBrush(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f));
        painter.drawRoundedRect(knob, 7, 7);
    }
}

void DigitalGainFaderTrack::mousePressEvent(QMouseEvent* event)
{
    // trackRect is in design units, so the pointer is converted before the test. A press on the
    // scale labels falls outside it and starts no drag.
    if (m_locked || event->button() != Qt::LeftButton || !trackRect().contains(toDesign(event->position()))) {
        event->ignore();
        return;
    }
    m_dragging = true;
    emit editingStarted();
    // The press itself is an edit and takes the pointer's position, not an offset from the knob:
    // at y = 34 of 274 it gives about −2.7 dB.
    editAt(event->position());
}

void DigitalGainFaderTrack::mouseMoveEvent(QMouseEvent* event)
{
    // No hit test here, so a drag may leave the track; the scale clamps the position to its ends.
    if (m_dragging && !m_locked)
        editAt(event->position());
}

void DigitalGainFaderTrack::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // The release point is reported before editingFinished, so the last value still belongs to the
    // drag.
    if (!m_locked)
        editAt(event->position());
    m_dragging = false;
    emit editingFinished();
}

void DigitalGainFaderTrack::editAt(const QPointF& widgetPoint)
{
    emit valueEdited(GainFaderScale::value(toDesign(widgetPoint).y(), trackRect().height()));
}

} // namespace quorvel::ui
