/*
 * Presents a pressable control to assistive technology as a button whose single press action goes
 * through activate(), and so emits the same triggered() signal as a pointer press.
 */
#include "PressableControlAccessible.h"

#include "PressableControl.h"

namespace quorvel::ui {

PressableControlAccessible::PressableControlAccessible(PressableControl* control)
    : QAccessibleWidget(control, QAccessible::Button)
{
}

PressableControl* PressableControlAccessible::control() const
{
    // The cast holds because the constructor accepts nothing but a PressableControl.
    return static_cast<PressableControl*>(widget());
}

QString PressableControlAccessible::text(QAccessible::Text t) const
{
    // An explicit description wins; the tooltip stands in only when there is none.
    if (t == QAccessible::Description && control()->accessibleDescription().isEmpty())
        return control()->toolTip();
    return QAccessibleWidget::text(t);
}

QStringList PressableControlAccessible::actionNames() const
{
    return {pressAction()};
}

void PressableControlAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction())
        control()->activate();
}

QStringList PressableControlAccessible::keyBindingsForAction(const QString&) const
{
    return {};
}

} // namespace quorvel::ui
