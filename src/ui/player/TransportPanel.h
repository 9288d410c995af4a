#pragma once

#include "DesignScaledContainer.h"
#include "KeyboardControlFeedback.h"

#include <map>

namespace quorvel::ui {

struct ApplicationServices;
class FadePanel;
class ImmediateOutlinedControlButton;
class KeyboardControlFeedbackFlash;
class RepeatPanel;

// The lower part of the player area, acting on the selected cue: the cue navigation row, the
// play row, the fade panel and the repeat panel. Every button shows the key of its command and
// draws pressed while the window's keyboard flash names it.
//
// The four locks belong to the window's workspace state: the panel shows them (setters) and
// reports the operator's toggles (the changed signals, emitted only on a real change).
class TransportPanel : public DesignScaledContainer {
    Q_OBJECT
    Q_PROPERTY(bool fadeInLocked READ fadeInLocked WRITE setFadeInLocked NOTIFY fadeInLockedChanged)
    Q_PROPERTY(bool crossfadeLocked READ crossfadeLocked WRITE setCrossfadeLocked NOTIFY crossfadeLockedChanged)
    Q_PROPERTY(bool fadeOutLocked READ fadeOutLocked WRITE setFadeOutLocked NOTIFY fadeOutLockedChanged)
    Q_PROPERTY(bool repeatLocked READ repeatLocked WRITE setRepeatLocked NOTIFY repeatLockedChanged)

public:
    TransportPanel(ApplicationServices& services, KeyboardControlFeedbackFlash& keyboardFeedback,
                   QWidget* parent = nullptr);

    bool fadeInLocked() const;
    void setFadeInLocked(bool locked);
    bool crossfadeLocked() const;
    void setCrossfadeLocked(bool locked);
    bool fadeOutLocked() const;
    void setFadeOutLocked(bool locked);
    bool repeatLocked() const;
    void setRepeatLocked(bool locked);

    // The button lit by a feedback case (every button has its own).
    ImmediateOutlinedControlButton& button(KeyboardControlFeedback litWhen) const;
    FadePanel& fadePanel() const { return *m_fadePanel; }
    RepeatPanel& repeatPanel() const { return *m_repeatPanel; }

signals:
    void fadeInLockedChanged(bool locked);
    void crossfadeLockedChanged(bool locked);
    void fadeOutLockedChanged(bool locked);
    void repeatLockedChanged(bool locked);

private:
    void perform(KeyboardControlFeedback button);
    void showShortcuts();
    void showEnablement();
    void showKeyboardFeedback();

    ApplicationServices& m_services;
    KeyboardControlFeedbackFlash& m_keyboardFeedback;
    std::map<KeyboardControlFeedback, ImmediateOutlinedControlButton*> m_buttons;
    FadePanel* m_fadePanel;
    RepeatPanel* m_repeatPanel;
};

} // namespace quorvel::ui
