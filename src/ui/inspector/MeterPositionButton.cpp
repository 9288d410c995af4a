/*
 * Paints a flat button whose colours depend on m_selected. That flag is separate from
 * QAbstractButton's checked state, and a click does not change it: the owner calls setSelected.
 * The design width is measured once, from the title given to the constructor.
 */
#include "MeterPositionButton.h"

#include "Appearance.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quorvel::ui {

MeterPositionButton::MeterPositionButton(const QString& title, const QString& help, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setToolTip(help);
    setAccessibleName(title);
    setAccessibleDescription(help);
    QFont face = font();
    face.setPixelSize(11);
    face.setBold(true);
    setFont(face);
    // Measured at the unscaled 11-pixel size, as the result is in design units.
    m_designWidth = QFontMetricsF(face).horizontalAdvance(title) + 12;
    setCursor(Qt::PointingHandCursor);
}

void MeterPositionButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void MeterPositionButton::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Appearance::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = appearance.accent();
    QColor title = Qt::white;
    if (!m_selected) {
        fill = appearance.secondaryText();
        // Multiplying keeps the colour's own transparency: an alpha of 0.5 becomes 0.09.
        fill.setAlphaF(fill.alphaF() * 0.18f);
        title = appearance.primaryText();
    }
    // The corners scale with the button: 5 at a height of 24, 2.5 at 12.
    const double radius = 5.0 * height() / 24.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(title);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace quorvel::ui
