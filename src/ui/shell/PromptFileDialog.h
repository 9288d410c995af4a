#pragma once

#include <QFileDialog>

class QLineEdit;
class QMessageBox;

namespace quorvel::ui {

// Qt's own file dialog (never a native one: there may be no desktop portal) with a title, an
// optional message above the file list and Japanese labels on the buttons it sets itself; Qt's
// Japanese translation supplies the rest.
class PromptFileDialog : public QFileDialog {
    Q_OBJECT

public:
    PromptFileDialog(QWidget* parent, const QString& title, const QString& message, QFileDialog::AcceptMode mode,
                     const QString& acceptLabel);

protected:
    // A warning in front of this dialog that does not block; the dialog stays open behind it.
    QMessageBox* showWarning(const QString& text, const QString& informativeText);
    // The dialog's name field (typed names and paths).
    QLineEdit* nameField() const;

private:
    void placeMessage(const QString& message);
};

} // namespace quorvel::ui
