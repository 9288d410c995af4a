/*
 * Paints one colour option as a circle and, when it is current and enabled, a ring inside its
 * edge. The owner decides which button is current through setCurrent; a click does not change it
 * here.
 */
#include "CueColorButton.h"

#include "Appearance.h"
#include "HexColor.h"

#include <QPainter>

namespace quorvel::ui {

CueColorButton::CueColorButton(const CueColorOption& option, QWidget* parent)
    : QAbstractButton(parent)
    , m_option(option)
{
    setToolTip(option.name);
    setAccessibleName(QStringLiteral("表示色 ") + option.name);
    setCursor(Qt::PointingHandCursor);
}

void CueColorButton::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

void CueColorButton::paintEvent(QPaintEvent*)
{
    const RgbComponents rgb = rgbFromHex(m_option.hex);
    QColor fill = QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue));
    if (!isEnabled())
        fill.setAlphaF(0.35f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double diameter = std::min(width(), height());
    const QRectF circle((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (m_current && isEnabled()) {
        // The ring grows with the circle, 2 wide at a diameter of 30, and stays at 1.5 below 22.5.
        const double ring = std::max(diameter / 15, 1.5);
        painter.setPen(QPen(Appearance::of(*this).primaryText(), ring));
        painter.setBrush(Qt::NoBrush);
        // Half the pen lies on each side of the outline, so this inset keeps the ring within the
        // circle.
        painter.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }
}

} // namespace quorvel::ui
