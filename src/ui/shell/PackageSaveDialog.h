#pragma once

#include "PackageFileDialog.h"

namespace quorvel::ui {

// Chooses where a project package is saved. The chosen location always ends in ".qvp". Choosing
// something that already exists asks first ("置き換える" / "キャンセル"), as saving there
// replaces it; a location inside a package is refused. Folders can be created.
class PackageSaveDialog final : public PackageFileDialog {
    Q_OBJECT

public:
    PackageSaveDialog(QWidget* parent, const QString& title, const QString& message, const QString& initialName,
                      const QString& folder);

    // The chosen location; empty until the dialog is accepted.
    QString chosenLocation() const;

protected:
    void take(const QString& path) override;

private:
    void askToReplace(const QString& location);
    void labelAcceptButton();

    QString m_chosen;
};

} // namespace quorvel::ui
