/*
 * Carries out the store's work on the disk with std::filesystem, POSIX calls and Qt's file
 * classes, and turns their different error reports into a FileError with the path and the system's
 * own text. It keeps no state between calls. The existence and type checks share one lookup that
 * does not follow symbolic links. Making a result durable is a separate step: copyFile and
 * moveItem sync nothing, so a caller that needs the result to survive a power cut follows them
 * with syncFile or syncDirectory.
 */
#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace quorvel::FileSystem {

namespace {

namespace fs = std::filesystem;

// Goes through encodeName, as the direct POSIX calls below do, so that both kinds of call use the
// same bytes for a name.
fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

FileError errorFrom(const QString& path, const std::error_code& code)
{
    return FileError{path, QString::fromLocal8Bit(code.message().c_str())};
}

FileError errorFromErrno(const QString& path, int code)
{
    return FileError{path, QString::fromLocal8Bit(std::strerror(code))};
}

fs::file_type typeOf(const QString& path)
{
    std::error_code error;
    // symlink_status describes the link itself, not what it leads to. With an error code passed in
    // it does not throw; a missing item comes back as the type not_found.
    return fs::symlink_status(toPath(path), error).type();
}

} // namespace

bool itemExists(const QString& path)
{
    const fs::file_type type = typeOf(path);
    // The type none stands for a lookup that failed, which is reported as nothing being there.
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

bool isRealDirectory(const QString& path)
{
    return typeOf(path) == fs::file_type::directory;
}

bool isRegularFile(const QString& path)
{
    return typeOf(path) == fs::file_type::regular;
}

Expected<void, FileError> createDirectories(const QString& path)
{
    std::error_code error;
    fs::create_directories(toPath(path), error);
    if (error)
        return errorFrom(path, error);
    // Makes sure that a folder is really there, whatever already occupied the path. is_directory
    // follows links, so a link to a folder is accepted here, unlike in isRealDirectory.
    if (!fs::is_directory(toPath(path), error))
        return FileError{path, QStringLiteral("Not a directory")};
    return {};
}

Expected<void, FileError> createDirectoriesDurably(const QString& path)
{
    // The folders that do not exist yet, outermost first.
    QStringList missing;
    // Collected before anything is created, as afterwards no folder would be missing. For "/a/b/c"
    // with only "/a" present, the list becomes "/a/b", "/a/b/c".
    for (QString folder = standardized(path); !itemExists(folder); folder = parentPath(folder)) {
        missing.prepend(folder);
        // The root is its own parent, so the walk up has to end there.
        if (parentPath(folder) == folder)
            break;
    }
    if (auto created = createDirectories(path); !created)
        return created;
    for (const QString& folder : std::as_const(missing)) {
        // A new folder is an entry in its parent, so the parent is what gets synced: in the
        // example "/a" and then "/a/b".
        if (auto synced = syncDirectory(parentPath(folder)); !synced)
            return synced;
    }
    return {};
}

Expected<void, FileError> moveItem(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // renameat2 refuses atomically to replace an existing item; where the file system does not
    // support it, check first and rename.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // Kept at once, because later calls may overwrite errno.
    const int code = errno;
    // These two codes mean that the call or its flag is not supported here; any other is a real
    // failure. An existing item is blamed on the destination, the rest on the source.
    if (code != EINVAL && code != ENOSYS)
        return errorFromErrno(code == EEXIST ? to : from, code);
    // rename would replace an existing file without an error, so this check has to come first.
    if (itemExists(to))
        return errorFromErrno(to, EEXIST);
    if (std::rename(source.constData(), target.constData()) != 0)
        return errorFromErrno(from, errno);
    return {};
}

Expected<void, FileError> removeItem(const QString& path)
{
    std::error_code error;
    // Removes a symbolic link itself, not the item it leads to.
    fs::remove_all(toPath(path), error);
    if (error)
        return errorFrom(path, error);
    return {};
}

Expected<void, FileError> copyFile(const QString& from, const QString& to)
{
    std::error_code error;
    // With the option none an existing destination is an error. A false result without an error
    // code is reported as an existing destination too, so the caller does not get an empty
    // message.
    if (!fs::copy_file(toPath(from), toPath(to), fs::copy_options::none, error))
        return errorFrom(error ? from : to, error ? error : std::make_error_code(std::errc::file_exists));
    return {};
}

Expected<QByteArray, FileError> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileError{path, file.errorString()};
    QByteArray bytes = file.readAll();
    // readAll returns the bytes it got even when reading broke off, so without this check a
    // truncated file would pass for a complete one. An empty file is a valid result.
    if (file.error() != QFileDevice::NoError)
        return FileError{path, file.errorString()};
    return bytes;
}

Expected<void, FileError> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // With the fallback, Qt would write straight into the target where no temporary file can be
    // created; without it, open fails and the old content stays.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return FileError{path, file.errorString()};
    // A write that runs out of room returns the part that fitted and no error; writing the rest
    // then fails with the system's reason ("No space left on device"), which the caller reports.
    qint64 written = 0;
    // If 6 of 10 bytes are taken, the next round writes the remaining 4 from offset 6. Empty
    // content skips the loop and commits an empty file.
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            // Read before cancelWriting, which replaces the error text with its own.
            const QString message = file.errorString();
            file.cancelWriting();
            return FileError{path, message};
        }
        written += count;
    }
    if (!file.commit())
        return FileError{path, file.errorString()};
    return {};
}

Expected<void, FileError> syncDirectory(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errorFromErrno(path, errno);
    // The result of fsync is kept before close, which may change errno.
    int code = 0;
    if (::fsync(descriptor) != 0)
        code = errno;
    ::close(descriptor);
    // EINVAL: this file system does not sync folders.
    if (code != 0 && code != EINVAL)
        return errorFromErrno(path, code);
    return {};
}

Expected<void, FileError> syncFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errorFromErrno(path, errno);
    int code = 0;
    // Flushes the content and what is needed to read it back, such as the size. The file's name is
    // an entry of its folder and needs syncDirectory. EINVAL is an error here, unlike there.
    if (::fdatasync(descriptor) != 0)
        code = errno;
    ::close(descriptor);
    if (code != 0)
        return errorFromErrno(path, code);
    return {};
}

bool isSameItem(const QString& first, const QString& second)
{
    std::error_code error;
    // A path that cannot be looked up gives false, so two missing items are not the same.
    return fs::equivalent(toPath(first), toPath(second), error) && !error;
}

QString standardized(const QString& path)
{
    // Works on the text of the path: symbolic links are not resolved, and the item need not exist.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString baseName(const QString& path)
{
    const QString name = QFileInfo(standardized(path)).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place does not start an extension, so ".qvp" stays whole; "Show.v2.qvp" gives
    // "Show.v2".
    return dot > 0 ? name.left(dot) : name;
}

QString parentPath(const QString& path)
{
    // Gives "/" for "/", which ends the loop in createDirectoriesDurably.
    return QFileInfo(standardized(path)).absolutePath();
}

QString joined(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

} // namespace quorvel::FileSystem
