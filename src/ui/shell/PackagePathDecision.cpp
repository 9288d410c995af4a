/*
 * Decides what opening or saving at a path means, from the path's text and the state of the file
 * system. Both entry points first make the path absolute and clean, then test it in a fixed order
 * in which the first match wins, so moving a test changes which refusal is reported. Packages are
 * recognised by name through isPackageName; whether something exists or is a folder is asked
 * separately.
 */
#include "PackagePathDecision.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace quorvel::ui {

namespace {

const QString packageExtension = QStringLiteral(".qvp");

PackagePathDecision decided(PackagePathDecision::Action action, const QString& path)
{
    return {action, path, PackagePathDecision::Refusal::none};
}

PackagePathDecision refused(PackagePathDecision::Refusal refusal, const QString& path)
{
    return {PackagePathDecision::Action::refuse, path, refusal};
}

// Cleaning first drops a trailing slash, so "/a/Show.qvp/" gives "Show.qvp". Without a slash
// lastIndexOf gives -1, and mid(0) keeps the whole text.
QString lastComponent(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

bool PackagePathDecision::isPackageName(const QString& path)
{
    const QString name = lastComponent(path);
    // The name must be longer than the extension, so a folder called just ".qvp" is an ordinary
    // one.
    return name.size() > packageExtension.size() && name.endsWith(packageExtension, Qt::CaseInsensitive);
}

bool PackagePathDecision::isInsidePackage(const QString& absolutePath)
{
    const QStringList components = QDir::cleanPath(absolutePath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Stops before the last component: "/a/Show.qvp/x" is inside a package, "/a/Show.qvp" itself
    // is not.
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        if (isPackageName(components[i]))
            return true;
    }
    return false;
}

// Rebuilds the path one component at a time and stops at the first package name: "/a/Show.qvp/b"
// gives "/a". An empty folder gives an empty result.
QString PackagePathDecision::browsableFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    const QStringList components = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString browsable = clean.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString& component : components) {
        if (isPackageName(component))
            break;
        browsable = QDir::cleanPath(browsable + QLatin1Char('/') + component);
    }
    return browsable;
}

QString PackagePathDecision::absolutePath(const QString& path, const QString& shownFolder)
{
    QString expanded = path;
    // Only a "~" standing alone or before a slash is the home folder; "~x" stays a name relative
    // to the shown folder.
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded.replace(0, 1, QDir::homePath());
    return QDir::cleanPath(QDir(shownFolder).absoluteFilePath(expanded));
}

PackagePathDecision PackagePathDecision::forOpening(const QString& path, const QString& shownFolder)
{
    if (path.isEmpty())
        return refused(Refusal::emptyName, path);
    const QString absolute = absolutePath(path, shownFolder);
    // Tested before existence, so a missing item within a package is reported as insidePackage,
    // not as missing.
    if (isInsidePackage(absolute))
        return refused(Refusal::insidePackage, absolute);
    const QFileInfo info(absolute);
    if (!info.exists())
        return refused(Refusal::missing, absolute);
    if (!info.isDir())
        return refused(Refusal::notAPackage, absolute);
    if (isPackageName(absolute))
        return decided(Action::choose, absolute);
    // A link to a package (or into one) leads to the package itself.
    const QString target = info.canonicalFilePath();
    // With "/a/link" pointing to "/b/Show.qvp", the chosen path is "/b/Show.qvp", not the link.
    if (isPackageName(target))
        return decided(Action::choose, target);
    if (isInsidePackage(target))
        return refused(Refusal::insidePackage, absolute);
    return decided(Action::enterFolder, absolute);
}

PackagePathDecision PackagePathDecision::forSaving(const QString& typedName, const QString& shownFolder)
{
    if (typedName.isEmpty())
        return refused(Refusal::emptyName, typedName);
    const QString absolute = absolutePath(typedName, shownFolder);
    // An existing folder "Songs" is entered rather than saved as "Songs.qvp". It goes through
    // forOpening so that a link to a package is recognised too.
    if (!isPackageName(absolute) && QFileInfo(absolute).isDir()) {
        PackagePathDecision existing = forOpening(absolute, shownFolder);
        if (existing.action == Action::choose)
            existing.action = Action::confirmReplacing;  // a link to a package
        return existing;
    }
    const QString target = isPackageName(absolute) ? absolute : absolute + packageExtension;
    if (isInsidePackage(target))
        return refused(Refusal::insidePackage, target);
    const QFileInfo info(target);
    // exists() follows links and is false for one whose target is gone; isSymLink() still finds
    // that link, so the operator is asked before it is replaced.
    if (info.exists() || info.isSymLink())
        return decided(Action::confirmReplacing, target);
    return decided(Action::choose, target);
}

} // namespace quorvel::ui
