/*
 * Turns a left-button drag on the strip into widths for one neighbouring column. A press records
 * the pointer's position, each move passes the distance from it to WidthResizeDrag, and a changed
 * result is kept and announced by widthDragged(). The strip does not resize the column itself.
 */
#include "WidthResizeDivider.h"

#include "Appearance.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvel::ui {

WidthResizeDivider::WidthResizeDivider(QWidget* parent, Column column)
    : QWidget(parent)
    , m_column(column)
{
    setFixedWidth(stripWidth);
    setCursor(Qt::SizeHorCursor);
    setAccessibleName(QStringLiteral("横幅調節"));
    setAttribute(Qt::WA_Hover);
}

void WidthResizeDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance appearance = Appearance::of(*this);
    const double lineWidth = m_isHovering ? 2 : 1;
    // QWidget::width() is the strip's own width; plain width() here is the adjusted column's. In
    // the 7 wide strip the line starts at 3, or at 2.5 while hovered.
    painter.fillRect(QRectF((QWidget::width() - lineWidth) / 2, 0, lineWidth, height()),
                     m_isHovering ? appearance.accent() : appearance.separator());
}

void WidthResizeDivider::enterEvent(QEnterEvent*)
{
    m_isHovering = true;
    update();
}

void WidthResizeDivider::leaveEvent(QEvent*)
{
    m_isHovering = false;
    update();
}

void WidthResizeDivider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Measured on the screen: the divider itself moves while it is dragged.
    m_isDragging = true;
    m_pressX = event->globalPosition().x();
}

void WidthResizeDivider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isDragging)
        return;
    const double moved = event->globalPosition().x() - m_pressX;
    // For a column on the right the sign is turned: moving the pointer 20 to the left makes it 20
    // wider.
    const double width = m_drag.dragChanged(m_width, m_column == Column::onLeft ? moved : -moved);
    // Past a limit the clamped width stays the same, so no further signals are sent.
    if (width == m_width)
        return;
    m_width = width;
    emit widthDragged(width);
}

void WidthResizeDivider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_isDragging)
        return;
    m_isDragging = false;
    // Forgets the start width, so the next drag begins from the width stored then.
    m_drag.dragEnded();
}

} // namespace quorvel::ui
