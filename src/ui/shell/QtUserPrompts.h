#pragma once

#include "UserPrompts.h"

namespace quorvel::ui {

// The running application's prompts: Qt's message boxes and Qt's own (widget) file dialogs,
// application-modal over the active window. Alert buttons stand left to right in the given order;
// the first is the default (Return). Main thread only.
class QtUserPrompts final : public UserPrompts {
public:
    // The panels first show `startFolder` (the documents folder, or home, when empty); then the
    // folder of the last package, or of the last imported files.
    explicit QtUserPrompts(const QString& startFolder = QString());

    int runAlert(const Alert& alert) override;
    void showMessage(const QString& title, const QString& message) override;
    std::optional<QString> runPackageSavePanel(const PackageSavePanel& panel) override;
    std::optional<QString> runPackageOpenPanel(const QString& title) override;
    QStringList runImportPanel(const ImportPanel& panel) override;

    // The name filters of the import panel: the audio files FFmpeg reads here, then all files.
    static QStringList importNameFilters();

private:
    QString m_packageFolder;
    QString m_importFolder;
};

} // namespace quorvel::ui
