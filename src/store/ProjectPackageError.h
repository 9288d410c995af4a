#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The error of package and storage operations, with the message shown to the operator.
struct ProjectPackageError {
    enum class Case {
        projectNameAlreadyExists,
        missingAudio,
        invalidAudio,
        invalidAudioReferences,
        invalidAudioFiles,
        emptyProjectName,
        invalidProjectName,
        projectRenameFailed,
        invalidAudioContainer,
    };

    Case errorCase = Case::projectRenameFailed;
    // The single name of projectNameAlreadyExists and invalidAudio.
    QString name;
    // The names of missingAudio, invalidAudioReferences and invalidAudioFiles, sorted ascending.
    QStringList names;

    static ProjectPackageError projectNameAlreadyExists(const QString& name);
    static ProjectPackageError missingAudio(QStringList names);
    static ProjectPackageError invalidAudio(const QString& name);
    static ProjectPackageError invalidAudioReferences(QStringList names);
    static ProjectPackageError invalidAudioFiles(QStringList names);
    static ProjectPackageError emptyProjectName();
    static ProjectPackageError invalidProjectName();
    static ProjectPackageError projectRenameFailed();
    static ProjectPackageError invalidAudioContainer();

    QString description() const;

    // The first three names joined by "、", then " ほか<n>件" for the rest.
    static QString formatNameList(const QStringList& names);

    friend bool operator==(const ProjectPackageError&, const ProjectPackageError&) = default;
};

} // namespace quorvel
