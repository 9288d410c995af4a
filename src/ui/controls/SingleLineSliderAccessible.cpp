/*
 * Forwards Qt's accessibility calls to a SingleLineSlider, which holds all the state. Reads return
 * its value, limits and step. Actions and direct values both end in increment() or decrement(), so
 * they are ignored while the slider is disabled and otherwise reach the owner as valueEdited.
 */
#include "SingleLineSliderAccessible.h"

#include "SingleLineSlider.h"

namespace quorvel::ui {

SingleLineSliderAccessible::SingleLineSliderAccessible(SingleLineSlider* slider)
    : QAccessibleWidget(slider, QAccessible::Slider)
{
}

SingleLineSlider* SingleLineSliderAccessible::slider() const
{
    return static_cast<SingleLineSlider*>(widget());
}

void* SingleLineSliderAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: the caller receives a void pointer and needs the address of the value
    // interface base, which is not that of the whole object.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString SingleLineSliderAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return slider()->accessibleValueText();
    return QAccessibleWidget::text(t);
}

QStringList SingleLineSliderAccessible::actionNames() const
{
    return {increaseAction(), decreaseAction()};
}

void SingleLineSliderAccessible::doAction(const QString& actionName)
{
    if (actionName == increaseAction())
        slider()->increment();
    else if (actionName == decreaseAction())
        slider()->decrement();
}

QStringList SingleLineSliderAccessible::keyBindingsForAction(const QString&) const
{
    // The slider takes no keyboard focus, so there are no keys to report.
    return {};
}

QVariant SingleLineSliderAccessible::currentValue() const
{
    return slider()->value();
}

void SingleLineSliderAccessible::setCurrentValue(const QVariant& value)
{
    // Only the direction counts: at 2 with a step of 0.5, a target of 5 gives 2.5. An equal target
    // changes nothing.
    const double target = value.toDouble();
    if (target > slider()->value())
        slider()->increment();
    else if (target < slider()->value())
        slider()->decrement();
}

QVariant SingleLineSliderAccessible::maximumValue() const
{
    return slider()->sliderGeometry().upper();
}

QVariant SingleLineSliderAccessible::minimumValue() const
{
    return slider()->sliderGeometry().lower();
}

QVariant SingleLineSliderAccessible::minimumStepSize() const
{
    return slider()->sliderGeometry().step();
}

} // namespace quorvel::ui
