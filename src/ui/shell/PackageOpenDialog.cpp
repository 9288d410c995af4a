/*
 * Lets the operator pick one existing project package. A path handed to take() goes through
 * PackagePathDecision::forOpening, and the action that comes back enters a folder, stores the
 * package and accepts, or shows a warning. Only the accepting branch writes m_chosen.
 */
#include "PackageOpenDialog.h"

#include "PackagePathDecision.h"

#include <QFileInfo>

namespace quorvel::ui {

PackageOpenDialog::PackageOpenDialog(QWidget* parent, const QString& title, const QString& folder)
    : PackageFileDialog(parent, title, QString(), QFileDialog::AcceptOpen, QStringLiteral("開く"))
{
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    // Folders are listed whatever the filter; it names what can be chosen.
    setNameFilter(QStringLiteral("Quorvel Player プロジェクト (*.qvp)"));
    // A start folder inside a package is moved out to the folder that holds the package, so the
    // panel never starts inside one.
    setDirectory(PackagePathDecision::browsableFolder(folder));
}

QString PackageOpenDialog::chosenPackage() const
{
    return m_chosen;
}

void PackageOpenDialog::take(const QString& path)
{
    using Decision = PackagePathDecision;
    const Decision decision = Decision::forOpening(path, shownFolder());
    const QString name = QFileInfo(decision.path).fileName();
    switch (decision.action) {
    case Decision::Action::enterFolder:
        enterFolder(decision.path);
        return;
    case Decision::Action::choose:
        // Stored before accepting, so that code reacting to the accepted dialog already reads the
        // path. The qualified call runs QDialog's accept itself, not an override.
        m_chosen = decision.path;
        QDialog::accept();
        return;
    // forOpening does not return confirmReplacing; the label only keeps the switch complete.
    case Decision::Action::confirmReplacing:
    case Decision::Action::refuse:
        break;
    }
    switch (decision.refusal) {
    case Decision::Refusal::missing:
        showWarning(QStringLiteral("「%1」が見つかりません。").arg(name), QStringLiteral("場所と名前を確認してください。"));
        break;
    case Decision::Refusal::notAPackage:
        showWarning(QStringLiteral("「%1」はプロジェクトではありません。").arg(name),
                    QStringLiteral("名前が「.qvp」で終わるプロジェクトを選択してください。"));
        break;
    case Decision::Refusal::insidePackage:
        showWarning(QStringLiteral("プロジェクトの中の項目は開けません。"),
                    QStringLiteral("プロジェクト（.qvp）そのものを選択してください。"));
        break;
    // An empty name is refused without a message, and the dialog just stays open.
    case Decision::Refusal::none:
    case Decision::Refusal::emptyName:
        break;
    }
}

} // namespace quorvel::ui
