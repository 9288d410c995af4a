// Child process of the save reliability test: runs one store operation while syncing one chosen
// folder to the disk fails (EIO: a disk that has started to fail; EINVAL: a file system that
// cannot sync folders) and prints what the operation reported. Arguments: support folder,
// projects folder, operation, "edit" to leave an unsaved change first (else "noedit"), the folder
// whose fsync() fails and the error number it fails with. The projects folder holds "Show.qvp",
// which the store opens, and for "install" a prepared package "Prepared".
// Prints the outcome ("ok" or the error), then "package" and the open package, then "unsaved"
// and 0 or 1. Exits with 77 where the system refuses the filter.

#include "CueProjectStore.h"
#include "FileSystem.h"
#include "ProjectPackageWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <future>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace quorvel;

namespace {

// The exit code that says the system refused the filter, so the test cannot run here.
constexpr int refusedExitCode = 77;

int fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// Answers the filtered fsync() calls: `error` for a descriptor of `failing`, the real call otherwise.
void answerSyncs(std::future<int> listener, QByteArray failing, int error)
{
    const int descriptor = listener.get();
    for (;;) {
        seccomp_notif request;
        std::memset(&request, 0, sizeof request);
        if (::ioctl(descriptor, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        char link[64];
        std::snprintf(link, sizeof link, "/proc/%d/fd/%d", int(request.pid), int(request.data.args[0]));
        char target[4096];
        const ssize_t length = ::readlink(link, target, sizeof target);
        seccomp_notif_resp response;
        std::memset(&response, 0, sizeof response);
        response.id = request.id;
        if (length > 0 && QByteArray(target, int(length)) == failing)
            response.error = -error;
        else
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        (void)::ioctl(descriptor, SECCOMP_IOCTL_NOTIF_SEND, &response);
    }
}

// From here on the calling thread's fsync() calls are decided by `answerSyncs`, which runs on a
// thread started before the filter so that the filter does not reach it.
bool failSyncsOf(const QString& folder, int error)
{
    std::promise<int> listener;
    std::thread(answerSyncs, listener.get_future(), QFile::encodeName(QFileInfo(folder).canonicalFilePath()), error)
        .detach();
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    const long descriptor = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    if (descriptor < 0)
        return false;
    listener.set_value(int(descriptor));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 7)
        return fail(QStringLiteral("usage: sync_failure_child SUPPORT_FOLDER PROJECTS_FOLDER OPERATION edit|noedit "
                                   "FAILING_FOLDER ERROR_NUMBER"));
    const QString projects = arguments.at(2);
    const QString operation = arguments.at(3);

    CueProjectStore store(arguments.at(1));
    if (auto opened = store.openProject(FileSystem::joined(projects, QStringLiteral("Show.qvp"))); !opened)
        return fail(describe(opened.error()));
    if (arguments.at(4) == QLatin1String("edit")) {
        CueProject project = store.project();
        project.fadeInDuration = 7;
        store.correctProject([&](CueProject& replaced) { replaced = project; });
        store.scheduleSave();
    }
    if (!failSyncsOf(arguments.at(5), arguments.at(6).toInt())) {
        (void)fail(QStringLiteral("the system refuses the system call filter: ") + qt_error_string(errno));
        return refusedExitCode;
    }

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
    else if (operation == QLatin1String("renameCase"))
        result = store.renameProject(QStringLiteral("SHOW"));
    else if (operation == QLatin1String("install"))
        result = ProjectPackageWriter::installPreparedPackage(
            FileSystem::joined(projects, QStringLiteral("Prepared")), FileSystem::joined(projects, QStringLiteral("Show.qvp")));
    else
        return fail(QStringLiteral("unknown operation ") + operation);

    const QString outcome = result ? QStringLiteral("ok") : describe(result.error());
    std::printf("%s\npackage %s\nunsaved %d\n", qPrintable(outcome),
                qPrintable(store.projectPackageURL().value_or(QString())), store.hasUnsavedChanges() ? 1 : 0);
    std::fflush(stdout);
    // The answering thread never ends by itself.
    ::_exit(0);
}
