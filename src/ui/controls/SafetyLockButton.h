#pragma once

#include "PressableControl.h"

namespace quorvel::ui {

// The padlock beside a control that must not be changed by accident. Pressing it toggles
// isLocked; the owner disables the guarded control while it is locked.
class SafetyLockButton : public PressableControl {
    Q_OBJECT
    Q_PROPERTY(bool isLocked READ isLocked WRITE setLocked NOTIFY isLockedChanged)

public:
    // `label` names the guarded control in the help text.
    explicit SafetyLockButton(const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    bool isLocked() const { return m_isLocked; }
    void setLocked(bool locked);

    double designHeightForWidth(double designWidth) const override;

signals:
    void isLockedChanged(bool isLocked);

protected:
    double targetScale() const override;
    QSizeF designSizeHint() const override;
    void paintContent(QPainter& painter) override;

private:
    QString m_label;
    bool m_isLocked = false;
};

} // namespace quorvel::ui
