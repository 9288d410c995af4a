#pragma once

#include "PressableControl.h"
#include "RepeatModeLabel.h"

namespace quorvel::ui {

// A repeat mode button: it acts (triggered()) the moment it is pressed, once per press; releasing
// does nothing more. Blue while its mode is the current one (setSelected).
class RepeatModeButton : public PressableControl {
    Q_OBJECT

public:
    explicit RepeatModeButton(RepeatMode mode, QWidget* parent = nullptr);

    RepeatMode mode() const { return m_label.mode(); }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    bool isExternallyPressed() const { return m_isExternallyPressed; }
    void setExternallyPressed(bool pressed);
    bool usesWhiteForeground() const { return m_usesWhiteForeground; }
    void setUsesWhiteForeground(bool white);

    double designHeightForWidth(double designWidth) const override;

protected:
    double targetScale() const override;
    QSizeF designSizeHint() const override;
    void paintContent(QPainter& painter) override;

private:
    RepeatModeLabel m_label;
    bool m_isSelected = false;
    bool m_isExternallyPressed = false;
    bool m_usesWhiteForeground = false;
};

} // namespace quorvel::ui
