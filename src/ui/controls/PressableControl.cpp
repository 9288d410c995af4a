/*
 * Turns left-button events into triggered() and animates the pressed scale. The press tracker
 * decides whether the press or the release fires; each handler updates it first, then refreshes
 * the look, and emits last, so that listeners find the new pressed state in place. Disabling or
 * hiding the control cancels a press in progress.
 */
#include "PressableControl.h"

#include "ControlAccessibleFactory.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace quorvel::ui {

PressableControl::PressableControl(ControlPressTracker::Trigger trigger, QWidget* parent)
    : DesignScaledWidget(parent)
    , m_tracker(trigger)
    , m_scaleAnimation(new QVariantAnimation(this))
{
    ControlAccessibleFactory::install();
    setFocusPolicy(Qt::NoFocus);
    // The constant is in seconds and Qt wants milliseconds: 0.06 becomes 60.
    m_scaleAnimation->setDuration(int(std::lround(scaleAnimationDuration * 1000)));
    m_scaleAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_displayedScale = value.toDouble();
        update();
    });
}

void PressableControl::activate()
{
    if (isEnabled())
        emit triggered();
}

QSize PressableControl::sizeHint() const
{
    const QSizeF size = designSizeHint() * designScale();
    // Rounded up, so that a fractional size such as 100.2 gets 101 pixels and the content is not
    // squeezed.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

bool PressableControl::hitsControl(const QPointF& designPoint) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), designSize()), cornerRadius, cornerRadius);
    return shape.contains(designPoint);
}

bool PressableControl::hits(const QPointF& widgetPoint) const
{
    return rect().contains(widgetPoint.toPoint()) && hitsControl(toDesign(widgetPoint));
}

void PressableControl::refreshLook()
{
    const double target = targetScale();
    // An animation already heading for this target is left to finish; restarting it would stretch
    // the movement. Its value changes repaint the control anyway.
    if (m_scaleAnimation->state() == QAbstractAnimation::Running
        && qFuzzyCompare(m_scaleAnimation->endValue().toDouble(), target))
        return;
    // Must stop before the comparison below, or an old animation could still carry the scale away
    // from a target it happens to be passing.
    m_scaleAnimation->stop();
    // Nothing to animate, but colours or outline may have changed with the state.
    if (qFuzzyCompare(m_displayedScale, target)) {
        update();
        return;
    }
    // Starts from the scale on screen, so a release halfway through a press, say at 0.98, grows
    // back from there without a jump.
    m_scaleAnimation->setStartValue(m_displayedScale);
    m_scaleAnimation->setEndValue(target);
    m_scaleAnimation->start();
    update();
}

void PressableControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Left unaccepted, so that the event can travel on to the parent widget.
        event->ignore();
        return;
    }
    const bool fires = m_tracker.press(hits(event->position()));
    refreshLook();
    if (fires)
        emit triggered();
}

void PressableControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracker.isTracking())
        return;
    const bool wasPressed = m_tracker.isPressed();
    m_tracker.move(hits(event->position()));
    // Moves that stay on one side of the shape's edge change nothing, so only a crossing refreshes
    // the look.
    if (wasPressed != m_tracker.isPressed())
        refreshLook();
}

void PressableControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_tracker.isTracking())
        return;
    const bool fires = m_tracker.release(hits(event->position()));
    refreshLook();
    if (fires)
        emit triggered();
}

void PressableControl::changeEvent(QEvent* event)
{
    DesignScaledWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Cancelled before refreshLook(), which would otherwise still read the control as pressed
        // by the pointer.
        if (!isEnabled())
            m_tracker.cancel();
        refreshLook();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

void PressableControl::hideEvent(QHideEvent* event)
{
    DesignScaledWidget::hideEvent(event);
    // The press is cancelled first so that targetScale() no longer counts it. The scale then jumps
    // to its target, and the control does not reappear partway through an animation.
    m_tracker.cancel();
    m_scaleAnimation->stop();
    m_displayedScale = targetScale();
}

void PressableControl::designScaleChanged()
{
    updateGeometry();
}

void PressableControl::paintDesign(QPainter& painter)
{
    if (!qFuzzyCompare(m_displayedScale, 1.0)) {
        // Moves the centre to the origin, scales, and moves it back. At 0.97 and a width of 200,
        // the left edge lands on 3 and the right edge on 197.
        const QPointF centre = QRectF(QPointF(0, 0), designSize()).center();
        painter.translate(centre);
        painter.scale(m_displayedScale, m_displayedScale);
        painter.translate(-centre);
    }
    paintContent(painter);
}

} // namespace quorvel::ui
