/*
 * Draws a slider and turns pointer and assistive input into edits of its value. Pointer positions
 * go through editAt(), steps through increment() and decrement(), and both end in edit(), which
 * shows the value and then emits valueEdited. SingleLineSliderGeometry does the arithmetic in
 * design units, so widget points are converted first. m_isDragging pairs editingStarted with
 * editingFinished, whether the button is released or the slider is disabled in mid-drag.
 */
#include "SingleLineSlider.h"

#include "Appearance.h"
#include "ControlAccessibleFactory.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quorvel::ui {

namespace {

QColor withOpacity(QColor colour, double opacity)
{
    // Multiplies instead of replacing, so a translucent colour keeps its share: alpha 0.5 at
    // opacity 0.38 gives 0.19.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

} // namespace

SingleLineSlider::SingleLineSlider(double lower, double upper, double step, const QString& accessibilityLabel,
                                   const QString& unit, double thumbDiameter, QWidget* parent)
    : DesignScaledWidget(parent)
    , m_geometry(lower, upper, step, thumbDiameter)
    , m_unit(unit)
    , m_value(lower)
{
    ControlAccessibleFactory::install();
    setAccessibleName(accessibilityLabel);
    // Keeps a click from taking the keyboard focus from another widget.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SingleLineSlider::setValue(double value)
{
    // NaN never equals itself; without the second test, showing NaN again would repaint and notify
    // assistive technology each time.
    if (value == m_value || (std::isnan(value) && std::isnan(m_value)))
        return;
    // Stored as given, even outside the range; the geometry clamps only where it is drawn.
    m_value = value;
    update();
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}

QString SingleLineSlider::accessibleValueText() const
{
    return SingleLineSliderGeometry::accessibleValueText(m_value, m_unit);
}

void SingleLineSlider::increment()
{
    if (isEnabled())
        edit(m_geometry.incremented(m_value));
}

void SingleLineSlider::decrement()
{
    if (isEnabled())
        edit(m_geometry.decremented(m_value));
}

double SingleLineSlider::designHeightForWidth(double) const
{
    return SingleLineSliderGeometry::height;
}

QSize SingleLineSlider::sizeHint() const
{
    // Rounded up so that nothing is cut at a fractional scale: at 1.25 the 22 units need 27.5
    // pixels and get 28.
    return QSize(int(std::ceil(160 * designScale())), int(std::ceil(SingleLineSliderGeometry::height * designScale())));
}

QSize SingleLineSlider::minimumSizeHint() const
{
    return QSize(int(std::ceil(m_geometry.thumbDiameter() * designScale())), sizeHint().height());
}

void SingleLineSlider::edit(double value)
{
    // Shown before the signal, so a corrected value the owner sets in response stays. The signal
    // is sent even if the value is unchanged, as when a drag moves within one step.
    setValue(value);
    emit valueEdited(value);
}

void SingleLineSlider::editAt(const QPointF& widgetPoint)
{
    edit(m_geometry.valueAt(toDesign(widgetPoint).x(), designSize().width()));
}

void SingleLineSlider::paintDesign(QPainter& painter)
{
    const Appearance appearance = Appearance::of(*this);
    const bool enabled = isEnabled();
    const double width = designSize().width();
    const QColor secondary = appearance.secondaryText();
    const double radius = SingleLineSliderGeometry::trackThickness / 2;

    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(secondary, enabled ? 0.38 : 0.22));
    painter.drawRoundedRect(m_geometry.trackRect(width), radius, radius);

    const QRectF filled = m_geometry.filledRect(m_value, width);
    if (filled.width() > 0) {
        painter.setBrush(enabled ? appearance.accent() : withOpacity(secondary, 0.28));
        // A fill narrower than the two rounded ends takes half its own width as horizontal radius:
        // 0.5 at width 1, instead of 2.
        painter.drawRoundedRect(filled, std::min(radius, filled.width() / 2), radius);
    }

    const QRectF thumb = m_geometry.thumbRect(m_value, width);
    // A soft shadow one unit below the thumb.
    painter.setBrush(QColor(0, 0, 0, qRound(0.18 * 255)));
    painter.drawEllipse(thumb.translated(0, 1));
    painter.setBrush(enabled ? QColor(Qt::white) : secondary);
    painter.setPen(QPen(QColor(0, 0, 0, int(0.25 * 255)), 1));
    // The inset keeps the 1-unit outline within the thumb's rectangle.
    painter.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
}

void SingleLineSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    m_isDragging = true;
    // Sent before the first edit, so an owner that groups edits has its group open when the value
    // arrives.
    emit editingStarted();
    editAt(event->position());
}

void SingleLineSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_isDragging && isEnabled())
        editAt(event->position());
}

void SingleLineSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_isDragging)
        return;
    m_isDragging = false;
    emit editingFinished();
}

void SingleLineSlider::changeEvent(QEvent* event)
{
    DesignScaledWidget::changeEvent(event);
    // A disabled widget's mouse handlers are not called, so the release would go unseen; without
    // this the gesture would stay open.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_isDragging) {
        m_isDragging = false;
        emit editingFinished();
    }
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

void SingleLineSlider::designScaleChanged()
{
    // The size hints depend on the scale, so the layout has to ask for them again.
    updateGeometry();
}

} // namespace quorvel::ui
