#pragma once

#include "PackageIconProvider.h"
#include "PromptFileDialog.h"

namespace quorvel::ui {

// A file dialog that treats each project package as one item: a package shows with its own icon,
// and activating it (double-click, Return), typing it or accepting it hands it to take(); the
// dialog never shows a package from inside, however it was reached (sidebar, history, a link).
class PackageFileDialog : public PromptFileDialog {
    Q_OBJECT

public:
    // Decides on the typed name, or else on the selected item.
    void accept() override;

protected:
    PackageFileDialog(QWidget* parent, const QString& title, const QString& message, QFileDialog::AcceptMode mode,
                      const QString& acceptLabel);

    // The operator typed `path` (absolute or relative to the shown folder) or activated it.
    virtual void take(const QString& path) = 0;
    void enterFolder(const QString& folder);
    QString shownFolder() const;

private:
    void routeActivation();
    void keepOutOfPackages(const QString& shown);

    PackageIconProvider m_icons;
};

} // namespace quorvel::ui
