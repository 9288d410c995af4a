#pragma once

#include <QFileIconProvider>

namespace quorvel::ui {

// File panels show a project package (a folder ending in ".qvp") as a document, not a folder.
class PackageIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

} // namespace quorvel::ui
