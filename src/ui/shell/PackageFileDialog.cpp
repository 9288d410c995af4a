/*
 * Routes a typed name, a selected item and an activated item to the subclass's take(), so Qt's own
 * accepting and folder entering do not decide. A separate watch on the file model leaves any
 * package folder that gets shown by another way.
 */
#include "PackageFileDialog.h"

#include "PackagePathDecision.h"

#include <QAbstractItemView>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

namespace quorvel::ui {

PackageFileDialog::PackageFileDialog(QWidget* parent, const QString& title, const QString& message,
                                     QFileDialog::AcceptMode mode, const QString& acceptLabel)
    : PromptFileDialog(parent, title, message, mode, acceptLabel)
{
    setIconProvider(&m_icons);
    setLabelText(QFileDialog::FileName, QStringLiteral("名前:"));
    routeActivation();
    if (auto* model = findChild<QFileSystemModel*>()) {
        // Queued, so the dialog finishes its own folder change before keepOutOfPackages() starts
        // another one.
        connect(model, &QFileSystemModel::rootPathChanged, this, &PackageFileDialog::keepOutOfPackages,
                Qt::QueuedConnection);
    }
}

void PackageFileDialog::accept()
{
    // Typed text wins over the selection. With neither, nothing happens and the dialog stays open.
    const QLineEdit* field = nameField();
    if (field && !field->text().isEmpty()) {
        take(field->text());
        return;
    }
    const QStringList selected = selectedFiles();
    if (!selected.isEmpty())
        take(selected.first());
}

void PackageFileDialog::enterFolder(const QString& folder)
{
    setDirectory(folder);
    // accept() prefers the field, so a leftover name would be taken again in the new folder.
    if (QLineEdit* field = nameField())
        field->clear();
}

QString PackageFileDialog::shownFolder() const
{
    return directory().absolutePath();
}

// Qt's dialog enters every folder it is asked to activate; its two file views (named so in its
// form) answer to this dialog instead.
void PackageFileDialog::routeActivation()
{
    const QList<QAbstractItemView*> views{findChild<QListView*>(QStringLiteral("listView")),
                                          findChild<QTreeView*>(QStringLiteral("treeView"))};
    for (QAbstractItemView* view : views) {
        if (!view)
            continue;
        // This drops every connection from the signal to this dialog, including the kind made
        // below, so it must come first.
        disconnect(view, &QAbstractItemView::activated, this, nullptr);
        connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
            const QString path = index.data(QFileSystemModel::FilePathRole).toString();
            if (!path.isEmpty())
                take(path);
        });
    }
}

void PackageFileDialog::keepOutOfPackages(const QString& shown)
{
    // Moving away changes the root path and calls this again; browsableFolder() must therefore
    // return a path that fails both tests, or the moves would repeat.
    if (PackagePathDecision::isPackageName(shown) || PackagePathDecision::isInsidePackage(shown))
        setDirectory(PackagePathDecision::browsableFolder(shown));
}

} // namespace quorvel::ui
