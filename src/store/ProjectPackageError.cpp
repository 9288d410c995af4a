/*
 * Builds the errors of package operations and words them in Japanese for display. Each factory
 * passes through one helper that sets the case and, where the case has details, either a single
 * name or a list. The message is composed only when description is called, from the case and those
 * fields.
 */
#include "ProjectPackageError.h"

namespace quorvel {

namespace {
// A field the case does not use stays empty. Equality compares all fields, so two errors of one
// case are equal only if their names match too.
ProjectPackageError make(ProjectPackageError::Case errorCase, QString name = {}, QStringList names = {})
{
    ProjectPackageError error;
    error.errorCase = errorCase;
    error.name = std::move(name);
    error.names = std::move(names);
    return error;
}
} // namespace

ProjectPackageError ProjectPackageError::projectNameAlreadyExists(const QString& name)
{
    return make(Case::projectNameAlreadyExists, name);
}
ProjectPackageError ProjectPackageError::missingAudio(QStringList names)
{
    // The list is kept in the order given, so the sorted order has to come from the caller.
    return make(Case::missingAudio, {}, std::move(names));
}
ProjectPackageError ProjectPackageError::invalidAudio(const QString& name)
{
    return make(Case::invalidAudio, name);
}
ProjectPackageError ProjectPackageError::invalidAudioReferences(QStringList names)
{
    return make(Case::invalidAudioReferences, {}, std::move(names));
}
ProjectPackageError ProjectPackageError::invalidAudioFiles(QStringList names)
{
    return make(Case::invalidAudioFiles, {}, std::move(names));
}
ProjectPackageError ProjectPackageError::emptyProjectName()
{
    return make(Case::emptyProjectName);
}
ProjectPackageError ProjectPackageError::invalidProjectName()
{
    return make(Case::invalidProjectName);
}
ProjectPackageError ProjectPackageError::projectRenameFailed()
{
    return make(Case::projectRenameFailed);
}
ProjectPackageError ProjectPackageError::invalidAudioContainer()
{
    return make(Case::invalidAudioContainer);
}

QString ProjectPackageError::formatNameList(const QStringList& names)
{
    // mid stops at the end of a shorter list. Five names A to E give "A、B、C ほか2件", exactly three
    // give no suffix, and an empty list gives an empty text.
    QString text = names.mid(0, 3).join(QStringLiteral("、"));
    if (names.size() > 3)
        text += QStringLiteral(" ほか") + QString::number(names.size() - 3) + QStringLiteral("件");
    return text;
}

QString ProjectPackageError::description() const
{
    // There is no default branch, so a compiler that checks enum switches can point out a new case
    // without a message.
    switch (errorCase) {
    case Case::projectNameAlreadyExists:
        // The message adds ".qvp" itself, so `name` must come without the extension.
        return QStringLiteral("「") + name + QStringLiteral(".qvp」はすでに存在します");
    case Case::missingAudio:
        return QStringLiteral("プロジェクト内に音源がありません：") + formatNameList(names);
    case Case::invalidAudio:
        return QStringLiteral("音源として読み取れません：") + name;
    case Case::invalidAudioReferences:
        return QStringLiteral("プロジェクト内の音源名が不正です：") + formatNameList(names);
    case Case::invalidAudioFiles:
        return QStringLiteral("プロジェクト内の音源ファイルが不正です：") + formatNameList(names);
    case Case::emptyProjectName:
        return QStringLiteral("プロジェクト名を入力してください");
    case Case::invalidProjectName:
        return QStringLiteral("プロジェクト名に使用できない文字が含まれています");
    case Case::projectRenameFailed:
        return QStringLiteral("プロジェクトファイル名を変更できませんでした");
    case Case::invalidAudioContainer:
        return QStringLiteral("プロジェクト内のAudioフォルダが不正です");
    }
    return {};
}

} // namespace quorvel
