/*
 * Makes Qt file views show project packages with a file icon and their own type text, and leaves
 * every other item to the stock provider.
 */
#include "PackageIconProvider.h"

#include "PackagePathDecision.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

namespace quorvel::ui {

namespace {

// The name alone is not enough: a plain file called "Show.qvp" is no directory, so it keeps its
// normal icon and type.
bool isPackage(const QFileInfo& info)
{
    return info.isDir() && PackagePathDecision::isPackageName(info.fileName());
}

} // namespace

QIcon PackageIconProvider::icon(const QFileInfo& info) const
{
    if (isPackage(info))
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return QFileIconProvider::icon(info);
}

QString PackageIconProvider::type(const QFileInfo& info) const
{
    if (isPackage(info))
        return QStringLiteral("プロジェクト");
    return QFileIconProvider::type(info);
}

} // namespace quorvel::ui
