#pragma once

#include <QAccessibleWidget>

namespace quorvel::ui {

class PressableControl;

// A button of ours as assistive technology sees it: named by its accessible name, described by its
// help text, and pressed through the standard press action (which does nothing while disabled).
class PressableControlAccessible : public QAccessibleWidget {
public:
    explicit PressableControlAccessible(PressableControl* control);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    PressableControl* control() const;
};

} // namespace quorvel::ui
