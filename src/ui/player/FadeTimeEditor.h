#pragma once

#include "DesignScaledContainer.h"
#include "FadeTimeBinding.h"

class QLabel;
class QLineEdit;

namespace quorvel::ui {

class SafetyLockButton;
class SingleLineSlider;

// The editor of one fade time: the title "フェードタイム" with its safety lock, then a slider
// (0–20 s, steps of 0.1 s) and a number field that edit the same project value, and the unit.
// While locked, slider and field take no input.
class FadeTimeEditor : public DesignScaledContainer {
    Q_OBJECT
    Q_PROPERTY(bool isLocked READ isLocked WRITE setLocked NOTIFY isLockedChanged)

public:
    FadeTimeEditor(CueProjectStore& store, FadeTimeBinding::Kind kind, QWidget* parent = nullptr);

    bool isLocked() const;
    void setLocked(bool locked);

    SingleLineSlider& slider() const { return *m_slider; }
    QLineEdit& field() const { return *m_field; }
    SafetyLockButton& lockButton() const { return *m_lock; }

signals:
    void isLockedChanged(bool isLocked);

private:
    void showStoredValue();
    void commitField();
    void applyLock();
    std::vector<Placement> place(const QSizeF& designSize) const;

    FadeTimeBinding m_binding;
    QLabel* m_title;
    SafetyLockButton* m_lock;
    SingleLineSlider* m_slider;
    QLineEdit* m_field;
    QLabel* m_unit;
};

} // namespace quorvel::ui
