#pragma once

#include <QString>

namespace quorvel::ui {

// What a package panel does with a path the operator typed or activated. Project packages are
// folders whose name ends in ".qvp" (any case); the panels treat each as one item: it can be
// chosen, never entered. Reads the file system; no widgets.
struct PackagePathDecision {
    enum class Action {
        enterFolder,  // an ordinary folder: show its contents
        choose,  // the package to open, or the new package to save
        confirmReplacing,  // saving: something already exists at `path`
        refuse,
    };
    enum class Refusal { none, emptyName, missing, notAPackage, insidePackage };

    Action action = Action::refuse;
    QString path;  // absolute and clean
    Refusal refusal = Refusal::none;

    // `path` is absolute or relative to `shownFolder`; "~" is the home folder.
    static PackagePathDecision forOpening(const QString& path, const QString& shownFolder);
    // `typedName` gets ".qvp" appended when its name lacks it; a name ending in ".qvp" in any case
    // stays as typed. A typed ordinary folder is entered, as in every save panel.
    static PackagePathDecision forSaving(const QString& typedName, const QString& shownFolder);

    static bool isPackageName(const QString& path);
    // True when a folder above the path's last component is a package.
    static bool isInsidePackage(const QString& absolutePath);
    // `folder`, or the folder holding the outermost package on its way: where a panel may show.
    static QString browsableFolder(const QString& folder);
    static QString absolutePath(const QString& path, const QString& shownFolder);
};

} // namespace quorvel::ui
