#pragma once

#include "DesignScaledContainer.h"
#include "RepeatMode.h"

#include <array>

class QLabel;

namespace quorvel {
class RepeatModeValue;
}

namespace quorvel::ui {

class RepeatModeButton;
class SafetyLockButton;

// The repeat panel: the title "リピート" with its safety lock and the three repeat mode buttons.
// A button sets the show's repeat mode the moment it is pressed; the current mode is blue.
// While locked, the buttons take no input.
class RepeatPanel : public DesignScaledContainer {
    Q_OBJECT
    Q_PROPERTY(bool isLocked READ isLocked WRITE setLocked NOTIFY isLockedChanged)

public:
    // `repeatMode` must outlive the panel.
    explicit RepeatPanel(RepeatModeValue& repeatMode, QWidget* parent = nullptr);

    bool isLocked() const;
    void setLocked(bool locked);

    RepeatModeButton& button(RepeatMode mode) const;
    SafetyLockButton& lockButton() const { return *m_lock; }

signals:
    void isLockedChanged(bool isLocked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showRepeatMode();

    RepeatModeValue& m_repeatMode;
    QLabel* m_title;
    SafetyLockButton* m_lock;
    std::array<RepeatModeButton*, 3> m_buttons{};
};

} // namespace quorvel::ui
