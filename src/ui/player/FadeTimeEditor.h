#pragma once

#include "DesignScaledContainer.h"

class QLabel;
class QLineEdit;

namespace quorvel {
class AdjustableValue;
} // namespace quorvel

namespace quorvel::ui {

class SafetyLockButton;
class SingleLineSlider;

// The editor of one fade time: the title "フェードタイム" with its safety lock, then a slider
// (over the fade time's range, steps of 0.1 s) and a number field that edit the same value of the
// show, and the unit. Never shows more than the range's top; an edit is written into the range as
// an undo step under the fade time's key, so one drag or one round of typing is one step. While
// locked, slider and field take no input.
class FadeTimeEditor : public DesignScaledContainer {
    Q_OBJECT
    Q_PROPERTY(bool isLocked READ isLocked WRITE setLocked NOTIFY isLockedChanged)

public:
    // `fadeTime` must outlive the editor.
    explicit FadeTimeEditor(AdjustableValue& fadeTime, QWidget* parent = nullptr);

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

    AdjustableValue& m_fadeTime;
    QLabel* m_title;
    SafetyLockButton* m_lock;
    SingleLineSlider* m_slider;
    QLineEdit* m_field;
    QLabel* m_unit;
};

} // namespace quorvel::ui
