#pragma once

#include "WidthResizeDrag.h"

#include <QWidget>

namespace quorvel::ui {

// The draggable strip between two columns: 7 points wide, transparent, with a 1-point line in the
// separator colour that turns accent and 2 points wide while the pointer is over it. Dragging
// adjusts the width it is given (the stored width of the column on its left, or on its right for
// a column at the window's trailing edge) within its range.
class WidthResizeDivider : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripWidth = 7;
    // Which column's width the divider adjusts: dragging towards that column narrows it.
    enum class Column { onLeft, onRight };

    explicit WidthResizeDivider(QWidget* parent = nullptr, Column column = Column::onLeft);

    // The width this divider adjusts, as stored now.
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    void setAllowedRange(double minimum, double maximum) { m_drag.setAllowedRange(minimum, maximum); }
    const WidthResizeDrag& drag() const { return m_drag; }
    bool isHovering() const { return m_isHovering; }

    QSize sizeHint() const override { return QSize(stripWidth, 0); }

signals:
    // Each movement of a drag that changes the width.
    void widthDragged(double width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Column m_column;
    double m_width = 0;
    WidthResizeDrag m_drag;
    bool m_isHovering = false;
    bool m_isDragging = false;
    double m_pressX = 0;
};

} // namespace quorvel::ui
