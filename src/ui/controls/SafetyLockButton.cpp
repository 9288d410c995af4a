/*
 * A toggle button that paints a filled rounded rectangle with a padlock on it. A completed press
 * arrives as the base class's triggered signal and goes to setLocked(), the one place where the
 * state changes. The look is asked of SafetyLockButtonStyle at each paint, so a repaint is enough
 * to show a new state.
 */
#include "SafetyLockButton.h"

#include "IconCatalogue.h"
#include "SafetyLockButtonStyle.h"

#include <QPainter>

namespace quorvel::ui {

namespace {

// A prominent bordered button around the 24 × 24 icon frame.
constexpr double buttonWidth = 32;
constexpr double buttonHeight = 26;
constexpr double buttonRadius = 6;

} // namespace

SafetyLockButton::SafetyLockButton(const QString& label, QWidget* parent)
    : PressableControl(ControlPressTracker::Trigger::onReleaseInside, parent)
    , m_label(label)
{
    setAccessibleName(label);
    // Needed here because setLocked() returns early for the initial unlocked state and would leave
    // the tooltip unset.
    setToolTip(SafetyLockButtonStyle::helpText(m_label, m_isLocked));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &PressableControl::triggered, this, [this] { setLocked(!m_isLocked); });
}

void SafetyLockButton::setLocked(bool locked)
{
    // Limits the signal to real changes and ends the loop when a slot writes the same value back.
    if (m_isLocked == locked)
        return;
    m_isLocked = locked;
    setToolTip(SafetyLockButtonStyle::helpText(m_label, m_isLocked));
    update();
    // Emitted last, so a slot that reads isLocked() or the tooltip finds the new state.
    emit isLockedChanged(m_isLocked);
}

double SafetyLockButton::designHeightForWidth(double) const
{
    return buttonHeight;
}

// The same at rest and pressed; a press shows as a darker fill in paintContent() instead.
double SafetyLockButton::targetScale() const
{
    return 1.0;
}

QSizeF SafetyLockButton::designSizeHint() const
{
    return QSizeF(buttonWidth, buttonHeight);
}

void SafetyLockButton::paintContent(QPainter& painter)
{
    const Appearance appearance = Appearance::of(*this);
    QColor fill = SafetyLockButtonStyle::tint(m_isLocked, appearance);
    if (isPointerPressed())
        fill = fill.darker(125);
    painter.save();
    // Fades fill and icon alike; restore() undoes it for whatever is painted next.
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF bounds(QPointF(0, 0), designSize());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, buttonRadius, buttonRadius);
    const double side = SafetyLockButtonStyle::minimumFrame;
    // In a 32 × 26 button the frame starts at (4, 1) and the 15-unit icon at (8.5, 5.5).
    const QRectF frame(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    const QRectF icon(frame.center().x() - SafetyLockButtonStyle::iconSize / 2,
                      frame.center().y() - SafetyLockButtonStyle::iconSize / 2, SafetyLockButtonStyle::iconSize,
                      SafetyLockButtonStyle::iconSize);
    IconCatalogue::paint(painter, SafetyLockButtonStyle::iconName(m_isLocked), icon, Qt::white);
    painter.restore();
}

} // namespace quorvel::ui
