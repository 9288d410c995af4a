/*
 * Builds each prompt on the stack, runs it in a nested event loop and turns its outcome into a
 * plain value: a button index, a path or a list of files. Two remembered folders link the calls:
 * the package panels share one and the import panel has its own. A folder moves on after an
 * accepted choice, so a cancelled dialog leaves it where it was.
 */
#include "QtUserPrompts.h"

#include "AudioFileReader.h"
#include "PackageOpenDialog.h"
#include "PackageSaveDialog.h"
#include "PromptFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace quorvel::ui {

namespace {

constexpr int minimumAlertWidth = 360;

QString defaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Gives the folder that holds the path, even when the path names a folder itself: /a/b gives /a.
QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

// m_importFolder copies m_packageFolder, so it relies on that member being declared, and therefore
// initialised, before it.
QtUserPrompts::QtUserPrompts(const QString& startFolder)
    : m_packageFolder(startFolder.isEmpty() ? defaultFolder() : startFolder)
    , m_importFolder(m_packageFolder)
{
}

// Returns the index of the pressed button in the given list; closing the box or pressing Escape
// gives the cancel index.
int QtUserPrompts::runAlert(const Alert& alert)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);

    const QStringList labels = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    // One role for all, so that the button box keeps the given order.
    std::vector<QPushButton*> buttons;
    for (const QString& label : labels)
        buttons.push_back(box.addButton(label, QMessageBox::ActionRole));
    // With two buttons, a cancelButton of 5 becomes 1 and -1 becomes 0. The OK fallback keeps the
    // list from being empty, so the upper bound is at least 0.
    const int cancel = std::clamp(alert.cancelButton, 0, int(buttons.size()) - 1);
    box.setDefaultButton(buttons.front());
    box.setEscapeButton(buttons[size_t(cancel)]);
    // Japanese wraps anywhere, and the box would take the narrowest width that fits its buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The spacer gets a new row below the existing ones and spans all columns, so it widens
        // the whole box without moving its contents.
        grid->addItem(new QSpacerItem(minimumAlertWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }

    box.exec();
    // The button is looked up by pointer because exec() returns an opaque value for buttons added
    // by label.
    const auto clicked = std::find(buttons.cbegin(), buttons.cend(), box.clickedButton());
    return clicked == buttons.cend() ? cancel : int(clicked - buttons.cbegin());
}

void QtUserPrompts::showMessage(const QString& title, const QString& message)
{
    runAlert({title, message, {QStringLiteral("OK")}, 0});
}

std::optional<QString> QtUserPrompts::runPackageSavePanel(const PackageSavePanel& panel)
{
    PackageSaveDialog dialog(QApplication::activeWindow(), panel.title, panel.message, panel.initialName,
                             m_packageFolder);
    dialog.setWindowModality(Qt::ApplicationModal);
    // An accepted dialog without a location counts as cancelled, so callers do not receive an
    // empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenLocation().isEmpty())
        return std::nullopt;
    m_packageFolder = folderOf(dialog.chosenLocation());
    return dialog.chosenLocation();
}

std::optional<QString> QtUserPrompts::runPackageOpenPanel(const QString& title)
{
    PackageOpenDialog dialog(QApplication::activeWindow(), title, m_packageFolder);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenPackage().isEmpty())
        return std::nullopt;
    m_packageFolder = folderOf(dialog.chosenPackage());
    return dialog.chosenPackage();
}

QStringList QtUserPrompts::runImportPanel(const ImportPanel& panel)
{
    PromptFileDialog dialog(QApplication::activeWindow(), panel.title, panel.message, QFileDialog::AcceptOpen,
                            QStringLiteral("開く"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(importNameFilters());
    dialog.setDirectory(m_importFolder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The first of several chosen files decides where the next import starts.
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        m_importFolder = folderOf(files.first());
    return files;
}

QStringList QtUserPrompts::importNameFilters()
{
    QStringList patterns;
    for (const QString& extension : AudioFileReader::readableFileExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    return {QStringLiteral("オーディオファイル (%1)").arg(patterns.join(QLatin1Char(' '))),
            QStringLiteral("すべてのファイル (*)")};
}

} // namespace quorvel::ui
