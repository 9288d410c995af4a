/*
 * Draws the ruler's ticks and labels from a list that is rebuilt when the duration or width
 * changes. Painting measures nothing but the font's height: label places and widths were settled
 * by TrimRuler with the same font, so both must go on using TrimRuler::labelFont().
 */
#include "TrimRulerView.h"

#include "Appearance.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace quorvel::ui {

TrimRulerView::TrimRulerView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("元音源の時間目盛り"));
}

void TrimRulerView::setRuler(double duration, double width)
{
    // The canvas calls this whenever its tiles are dropped, often with the same numbers; the early
    // return spares a rebuild and a repaint.
    if (duration == m_duration && width == m_width)
        return;
    m_duration = duration;
    m_width = width;
    m_ticks = TrimRuler(duration, width).ticks();
    update();
}

void TrimRulerView::paintEvent(QPaintEvent* event)
{
    const Appearance appearance = Appearance::of(*this);
    QColor tickColour = appearance.secondaryText();
    tickColour.setAlphaF(0.8f);
    QPainter painter(this);
    painter.setFont(TrimRuler::labelFont());
    painter.setPen(appearance.secondaryText());
    const QFontMetricsF metrics(painter.font());
    const double labelTop = TrimRuler::labelCentre - metrics.height() / 2;
    // Only the ticks and labels that reach into the exposed stretch: a zoomed ruler is far wider
    // than the window.
    const double left = event->rect().left() - 1;
    // QRect::right() is the last pixel inside the rectangle, so adding 2 leaves one point of room
    // past the real edge, as on the left.
    const double right = event->rect().right() + 2;
    for (const TrimRuler::Tick& tick : m_ticks) {
        // A label held inside the ruler can reach much further to one side of its tick than to the
        // other, so tick and label are measured together.
        const double reachLeft = tick.label.isEmpty() ? tick.x - 1 : std::min(tick.x - 1, tick.labelLeft);
        const double reachRight = tick.label.isEmpty() ? tick.x + 1 : std::max(tick.x + 1, tick.labelLeft + tick.labelWidth);
        if (reachRight < left || reachLeft > right)
            continue;
        painter.fillRect(QRectF(tick.x - 0.5, 0, 1, TrimRuler::tickHeight), tickColour);
        if (!tick.label.isEmpty())
            painter.drawText(QRectF(tick.labelLeft, labelTop, tick.labelWidth, metrics.height()), Qt::AlignCenter,
                             tick.label);
    }
}

} // namespace quorvel::ui
