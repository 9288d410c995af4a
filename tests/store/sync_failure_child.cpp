// Child process of the save reliability test: runs one store operation while every fsync() of the
// process fails with EIO, as on a disk that has started to fail, and prints what it reported.
// Arguments: support folder, projects folder, operation, and "edit" to leave an unsaved change
// first. The projects folder holds "Show.qvp", which the store opens, and for "install" a
// prepared package "Prepared". Prints the outcome ("ok" or the error), then "package" and the
// open package, then "unsaved" and 0 or 1.

#include "CueProjectStore.h"
#include "FileSystem.h"
#include "ProjectPackageWriter.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

using namespace quorvel;

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// From here on fsync() fails with EIO; everything else, fdatasync() included, works.
bool failEveryFsync()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5)
        return fail(QStringLiteral("usage: sync_failure_child SUPPORT_FOLDER PROJECTS_FOLDER OPERATION edit|noedit"));
    const QString projects = arguments.at(2);
    const QString operation = arguments.at(3);

    CueProjectStore store(arguments.at(1));
    if (auto opened = store.openProject(FileSystem::joined(projects, QStringLiteral("Show.qvp"))); !opened)
        return fail(describe(opened.error()));
    if (arguments.at(4) == QLatin1String("edit")) {
        CueProject project = store.project();
        project.fadeInDuration = 7;
        store.setProject(project);
        store.scheduleSave();
    }
    if (!failEveryFsync())
        return fail(QStringLiteral("cannot install the system call filter: ") + qt_error_string(errno));

    const QString encore = FileSystem::joined(projects, QStringLiteral("Encore"));
    StoreResult result;
    if (operation == QLatin1String("save"))
        result = store.save();
    else if (operation == QLatin1String("saveAs"))
        result = store.saveProjectAs(encore);
    else if (operation == QLatin1String("create"))
        result = store.createNewProject(encore);
    else if (operation == QLatin1String("rename"))
        result = store.renameProject(QStringLiteral("Encore"));
    else if (operation == QLatin1String("install"))
        result = ProjectPackageWriter::installPreparedPackage(FileSystem::joined(projects, QStringLiteral("Prepared")),
                                                               FileSystem::joined(projects, QStringLiteral("Show.qvp")));
    else
        return fail(QStringLiteral("unknown operation ") + operation);

    std::printf("%s\npackage %s\nunsaved %d\n", qPrintable(result ? QStringLiteral("ok") : describe(result.error())),
                qPrintable(store.projectPackageURL().value_or(QString())), store.hasUnsavedChanges() ? 1 : 0);
    return 0;
}
