#pragma once

namespace quorvel::ui {

// What a pointer press does to a button of ours. A transport button looks pressed the moment the
// pointer goes down and acts only when it is released over the button; a repeat mode button acts
// at once when pressed, once per press, and releasing does nothing more.
class ControlPressTracker {
public:
    enum class Trigger { onReleaseInside, onPress };

    explicit ControlPressTracker(Trigger trigger);

    Trigger trigger() const { return m_trigger; }
    // Each returns true when the button's action runs now. A press that does not hit the button
    // is not tracked.
    bool press(bool inside);
    void move(bool inside);
    bool release(bool inside);
    // The press ends without acting (the widget was hidden or disabled meanwhile).
    void cancel();

    // Drawn pressed.
    bool isPressed() const { return m_isPressed; }
    bool isTracking() const { return m_isTracking; }

private:
    Trigger m_trigger;
    bool m_isTracking = false;
    bool m_isPressed = false;
    bool m_didTrigger = false;
};

} // namespace quorvel::ui
