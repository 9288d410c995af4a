#pragma once

#include "DesignScaledContainer.h"

class QLabel;

namespace quorvel::ui {

class DecibelEntryField;
class DigitalGainFaderTrack;
class SafetyLockButton;

// The vertical master fader, 104 × 354 design points: "Master" with its lock, a typed entry in
// dBFS and the track with its scale (0 at the top to −60 at the bottom). It shows the value its
// owner gives it and reports the operator's edits; a drag reports many edits between
// editingStarted and editingFinished. While locked, the knob ignores the pointer and the entry
// is disabled.
class DigitalGainFader : public DesignScaledContainer {
    Q_OBJECT

public:
    static constexpr double designWidth = 104;
    static constexpr double designHeight = 354;

    explicit DigitalGainFader(QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Shows the bound value (the entry follows unless it is being edited).
    void setValue(double value);
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);

    // The entry's text, "%.1f" of the value unless the operator is typing.
    QString editedValue() const;
    // Reads the entry: a finite number sets the value within −60…0; then the entry shows the value.
    void commitEditedValue();

    DecibelEntryField& entryField() const { return *m_field; }
    DigitalGainFaderTrack& track() const { return *m_track; }
    SafetyLockButton& lockButton() const { return *m_lock; }

signals:
    void valueEdited(double value);
    void lockToggled(bool locked);
    void editingStarted();
    void editingFinished();

private:
    void refreshEditedValue();

    double m_value = 0;
    bool m_locked = false;
    QLabel* m_title;
    SafetyLockButton* m_lock;
    DecibelEntryField* m_field;
    QLabel* m_unit;
    DigitalGainFaderTrack* m_track;
};

} // namespace quorvel::ui
