#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel::ui {

// Every modal question the application asks: the package and import panels and the warning
// alerts. The running application answers through Qt's dialogs (QtUserPrompts); tests answer
// from a script. Main thread only; each call blocks until answered.
class UserPrompts {
public:
    // A warning alert. Buttons are given in order (first, second, third); Escape and closing
    // the alert answer with `cancelButton`.
    struct Alert {
        QString messageText;
        QString informativeText;
        QStringList buttons;
        int cancelButton = 0;
    };

    // A save panel for a project package (a folder ending in ".qvp").
    struct PackageSavePanel {
        QString title;
        QString message;
        QString initialName;
    };

    // An open panel for audio files, several at once.
    struct ImportPanel {
        QString title;
        QString message;
    };

    virtual ~UserPrompts() = default;

    // The index of the chosen button.
    virtual int runAlert(const Alert& alert) = 0;
    // An alert with the one button "OK" (errors shown to the operator).
    virtual void showMessage(const QString& title, const QString& message) = 0;
    // The chosen location, always ending in ".qvp"; none when cancelled.
    virtual std::optional<QString> runPackageSavePanel(const PackageSavePanel& panel) = 0;
    // The chosen package folder; none when cancelled.
    virtual std::optional<QString> runPackageOpenPanel(const QString& title) = 0;
    // The chosen files in the panel's order; empty when cancelled.
    virtual QStringList runImportPanel(const ImportPanel& panel) = 0;
};

} // namespace quorvel::ui
