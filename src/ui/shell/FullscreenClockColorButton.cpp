#include "FullscreenClockColorButton.h"

#include "FullscreenClockLayout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace quorvel::ui {

namespace {

// The secondary text colour of the application's appearance (not of the clock's own black
// window), at the picker's 65 % for rings of unchosen colours.
QColor unselectedRingColor()
{
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    QColor color = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    color.setAlphaF((dark ? 0.55f : 0.50f) * 0.65f);
    return color;
}

} // namespace

FullscreenClockColorButton::FullscreenClockColorButton(FullscreenClockColor color, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(FullscreenClockColors::helpText(color));
    setAccessibleName(FullscreenClockColors::accessibleName(color));
    setFocusPolicy(Qt::NoFocus);  // mouse only, so keys keep reaching the clock window
}

QSize FullscreenClockColorButton::sizeHint() const
{
    const int side = int(std::ceil(FullscreenClockLayout::colorButtonDiameter + 2 * ringOverhang()));
    return QSize(side, side);
}

void FullscreenClockColorButton::nextCheckState()
{
    // The stored choice decides; the owner sets the checked state when it changes.
}

bool FullscreenClockColorButton::hitButton(const QPoint& position) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF offset = QPointF(position) - centre;
    const double radius = FullscreenClockLayout::colorButtonDiameter / 2;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void FullscreenClockColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = FullscreenClockLayout::colorButtonDiameter / 2;
    const QPointF centre = QRectF(rect()).center();

    painter.setPen(Qt::NoPen);
    painter.setBrush(FullscreenClockColors::textColor(m_color));
    painter.drawEllipse(centre, radius, radius);

    const bool selected = isChecked();
    QPen ring(selected ? FullscreenClockColors::selectedRingColor(m_color) : unselectedRingColor(),
              selected ? selectedRingWidth : ringWidth);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace quorvel::ui
