#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace quorvel::ui {

class SingleLineSlider;

// A SingleLineSlider as assistive technology sees it: one adjustable element, its value read with
// one fractional digit and its unit ("2.5秒"), answering increase and decrease by one step.
class SingleLineSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SingleLineSliderAccessible(SingleLineSlider* slider);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    QVariant currentValue() const override;
    // Assistive technology sets values only by stepping; a direct value is taken as a step towards it.
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    SingleLineSlider* slider() const;
};

} // namespace quorvel::ui
