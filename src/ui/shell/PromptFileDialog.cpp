#include "PromptFileDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <algorithm>
#include <vector>

namespace quorvel::ui {

PromptFileDialog::PromptFileDialog(QWidget* parent, const QString& title, const QString& message,
                                   QFileDialog::AcceptMode mode, const QString& acceptLabel)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    // Setting the mode makes new buttons: labels come after it.
    setAcceptMode(mode);
    setWindowTitle(title);
    setLabelText(QFileDialog::Accept, acceptLabel);
    setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    if (!message.isEmpty())
        placeMessage(message);
}

QMessageBox* PromptFileDialog::showWarning(const QString& text, const QString& informativeText)
{
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::NoButton, this);
    box->setInformativeText(informativeText);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

QLineEdit* PromptFileDialog::nameField() const
{
    // The name field of Qt's widget file dialog is named so in its form.
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The dialog's form is one grid; its rows move down one to make room for the message on top.
void PromptFileDialog::placeMessage(const QString& message)
{
    auto* label = new QLabel(message, this);
    label->setWordWrap(true);
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) {
        layout()->addWidget(label);
        return;
    }
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> items;
    int columns = 1;
    while (grid->count() > 0) {
        Placed placed{};
        grid->getItemPosition(0, &placed.row, &placed.column, &placed.rowSpan, &placed.columnSpan);
        placed.item = grid->takeAt(0);
        columns = std::max(columns, placed.column + placed.columnSpan);
        items.push_back(placed);
    }
    grid->addWidget(label, 0, 0, 1, columns);
    for (const Placed& placed : items)
        grid->addItem(placed.item, placed.row + 1, placed.column, placed.rowSpan, placed.columnSpan);
}

} // namespace quorvel::ui
