#pragma once

#include "PackageFileDialog.h"

namespace quorvel::ui {

// Chooses one existing project package. Shows folders and packages; ordinary folders are entered,
// a package is chosen, anything else is refused with a warning and the dialog stays open.
class PackageOpenDialog final : public PackageFileDialog {
    Q_OBJECT

public:
    PackageOpenDialog(QWidget* parent, const QString& title, const QString& folder);

    // The chosen package; empty until the dialog is accepted.
    QString chosenPackage() const;

protected:
    void take(const QString& path) override;

private:
    QString m_chosen;
};

} // namespace quorvel::ui
