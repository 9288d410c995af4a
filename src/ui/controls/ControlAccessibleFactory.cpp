/*
 * Registers one function with Qt's accessibility layer, which calls it with an object when that
 * object's accessible interface is needed.
 */
#include "ControlAccessibleFactory.h"

#include "PressableControl.h"
#include "PressableControlAccessible.h"
#include "SingleLineSlider.h"
#include "SingleLineSliderAccessible.h"

#include <QAccessible>

namespace quorvel::ui::ControlAccessibleFactory {

namespace {

// The class name is ignored: qobject_cast also accepts subclasses, which a comparison of names
// would miss.
QAccessibleInterface* accessibleForControl(const QString&, QObject* object)
{
    if (auto* slider = qobject_cast<SingleLineSlider*>(object))
        return new SingleLineSliderAccessible(slider);
    if (auto* control = qobject_cast<PressableControl*>(object))
        return new PressableControlAccessible(control);
    // Null tells Qt that this factory does not handle the object, so it goes on looking elsewhere.
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleForControl);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quorvel::ui::ControlAccessibleFactory
