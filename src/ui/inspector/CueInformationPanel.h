#pragma once

#include "DesignScaledContainer.h"
#include "TabularDigitLabel.h"

#include <QList>
#include <QUuid>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvel::ui {

class CueColorButton;
class CueGainScaleView;
class CueInspectorModel;
class DecibelEntryField;
class SafetyLockButton;
class SingleLineSlider;

// The "音源情報" group of the inspector, 422 design points high: name, notes, display colour,
// playing length, the trim button and the gain (entry, slider and scale, with its lock) of the
// selected cue. With no cue selected every control is disabled and empty. Edits go straight into
// the project through the model; the gain entry shows the bound value while it is not being
// typed in and commits on Return or when it loses the focus.
// The notes field shows two lines at rest. While the notes are being edited it grows with its
// text up to 5 lines (then it scrolls), over the colour section below it, and it goes back to two
// lines when the editing ends.
class CueInformationPanel : public DesignScaledContainer {
    Q_OBJECT

public:
    // The sections as laid out at the system font's size leave one line of the body font (18.8
    // points high) for the notes; 22 points more give them their two lines at rest, and the
    // inspector still fits its 925 points.
    static constexpr double designHeight = 422;
    static constexpr int notesMinimumEditingLines = 2;
    static constexpr int notesMaximumEditingLines = 5;

    explicit CueInformationPanel(CueInspectorModel& model, QWidget* parent = nullptr);

    QLineEdit& nameField() const { return *m_name; }
    QPlainTextEdit& notesField() const { return *m_notes; }
    const QList<CueColorButton*>& colorButtons() const { return m_colors; }
    TabularDigitLabel& durationValue() const { return *m_duration; }
    QPushButton& trimButton() const { return *m_trim; }
    SafetyLockButton& gainLock() const { return *m_gainLock; }
    DecibelEntryField& gainField() const { return *m_gainField; }
    SingleLineSlider& gainSlider() const { return *m_gainSlider; }

    // Reads the gain entry and applies it (what Return and leaving the field do).
    void commitEditedCueGain();

    // The design height of the notes field: `restingHeight` while it is not being edited; while it
    // is, `lineCount` lines held to 2…5 of `lineSpacing` each plus `chrome` (frame and margins),
    // and never less than at rest.
    static double notesFieldHeight(bool isEditing, int lineCount, double lineSpacing, double chrome,
                                   double restingHeight);

signals:
    void trimRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double notesDesignHeight(double restingHeight) const;
    void showCue();
    void refreshEditedCueGain();

    CueInspectorModel& m_model;
    std::optional<QUuid> m_shownCueID;
    bool m_shownVolumeLocked = false;
    QLabel* m_title;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_notesLabel;
    QPlainTextEdit* m_notes;
    QLabel* m_colorLabel;
    QList<CueColorButton*> m_colors;
    QLabel* m_durationLabel;
    TabularDigitLabel* m_duration;
    QPushButton* m_trim;
    QLabel* m_gainLabel;
    SafetyLockButton* m_gainLock;
    DecibelEntryField* m_gainField;
    QLabel* m_gainUnit;
    SingleLineSlider* m_gainSlider;
    CueGainScaleView* m_gainScale;
};

} // namespace quorvel::ui
