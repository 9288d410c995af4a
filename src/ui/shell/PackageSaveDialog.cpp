/*
 * Lets the operator name the place where a package is saved. take() passes the typed path to
 * PackagePathDecision::forSaving and then enters a folder, accepts at once, or asks about
 * replacing through a message box that answers later. The same decision drives the accept button's
 * label while the name is edited, so label and outcome agree.
 */
#include "PackageSaveDialog.h"

#include "PackagePathDecision.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace quorvel::ui {

namespace {

const QString saveLabel = QStringLiteral("保存");

} // namespace

PackageSaveDialog::PackageSaveDialog(QWidget* parent, const QString& title, const QString& message,
                                     const QString& initialName, const QString& folder)
    : PackageFileDialog(parent, title, message, QFileDialog::AcceptSave, saveLabel)
{
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(QStringLiteral("Quorvel Player プロジェクト (*.qvp)"));
    setDirectory(PackagePathDecision::browsableFolder(folder));
    selectFile(initialName);
    // The slots of a signal run in the order they were connected, so this label is set after those
    // set by slots connected earlier.
    if (QLineEdit* field = nameField()) {
        // Qt's dialog relabels its button "Open" for a typed folder name, packages included;
        // a package is saved over, not opened.
        connect(field, &QLineEdit::textChanged, this, &PackageSaveDialog::labelAcceptButton);
    }
    // The initial name was filled in before the connection existed, so the label has to be set
    // once by hand.
    labelAcceptButton();
}

QString PackageSaveDialog::chosenLocation() const
{
    return m_chosen;
}

void PackageSaveDialog::take(const QString& path)
{
    using Decision = PackagePathDecision;
    const Decision decision = Decision::forSaving(path, shownFolder());
    switch (decision.action) {
    case Decision::Action::enterFolder:
        enterFolder(decision.path);
        return;
    case Decision::Action::choose:
        m_chosen = decision.path;
        QDialog::accept();
        return;
    case Decision::Action::confirmReplacing:
        askToReplace(decision.path);
        return;
    case Decision::Action::refuse:
        break;
    }
    // The other refusals, such as an empty name, leave the dialog open without a message.
    if (decision.refusal == Decision::Refusal::insidePackage) {
        showWarning(QStringLiteral("プロジェクトの中には保存できません。"),
                    QStringLiteral("プロジェクトの外の場所を選択してください。"));
    }
}

// Returns while the question is still on screen. Only the replace button stores the location and
// accepts; cancelling closes the box and leaves the save dialog open with m_chosen unchanged.
void PackageSaveDialog::askToReplace(const QString& location)
{
    const QString name = QFileInfo(location).fileName();
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                QStringLiteral("「%1」はすでに存在します。置き換えますか？").arg(name),
                                QMessageBox::NoButton, this);
    box->setInformativeText(QStringLiteral("置き換えると、いまの「%1」の内容はすべて失われます。").arg(name));
    QPushButton* cancel = box->addButton(QStringLiteral("キャンセル"), QMessageBox::ActionRole);
    QPushButton* replace = box->addButton(QStringLiteral("置き換える"), QMessageBox::ActionRole);
    // Return falls on cancel, so replacing needs a deliberate choice. Both buttons have
    // ActionRole, from which Qt derives no escape button, so it is named explicitly.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The location is captured by value because the click comes after this function has returned.
    connect(replace, &QPushButton::clicked, this, [this, location] {
        m_chosen = location;
        QDialog::accept();
    });
    box->open();
}

// Runs on each text change and reads the file system through forSaving. For an ordinary folder
// Qt's own label stays, since accepting would enter it. Without the button box or the name field
// there is nothing to relabel.
void PackageSaveDialog::labelAcceptButton()
{
    const auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* button = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    const QLineEdit* field = nameField();
    if (!button || !field)
        return;
    const auto action = PackagePathDecision::forSaving(field->text(), shownFolder()).action;
    if (action != PackagePathDecision::Action::enterFolder)
        button->setText(saveLabel);
}

} // namespace quorvel::ui
