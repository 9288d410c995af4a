#pragma once

#include <QLineEdit>

namespace quorvel::ui {

// A right-aligned entry for a value in decibels. It tells its owner when it gains and loses the
// keyboard focus, and when Return is pressed, so the owner can show the bound value while the
// field is entered and commit the typed text when it is left.
class DecibelEntryField : public QLineEdit {
    Q_OBJECT

public:
    explicit DecibelEntryField(QWidget* parent = nullptr);

signals:
    void focusEntered();
    void focusLeft();
    void submitted();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace quorvel::ui
