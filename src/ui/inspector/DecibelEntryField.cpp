/*
 * Reports focus changes and Return as signals, the focus ones after QLineEdit has done its own
 * handling.
 */
#include "DecibelEntryField.h"

#include <QKeyEvent>

namespace quorvel::ui {

DecibelEntryField::DecibelEntryField(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void DecibelEntryField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit focusEntered();
}

void DecibelEntryField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLeft();
}

void DecibelEntryField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QLineEdit does not see this key, so its returnPressed and editingFinished are not
        // emitted for it.
        emit submitted();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace quorvel::ui
