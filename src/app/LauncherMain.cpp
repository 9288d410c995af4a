// The quorvel-player a user runs: it answers --version by itself, so that asking for the version
// loads none of the program's libraries (Qt, the sound servers' clients, the remote-control
// libraries: close to a hundred of them), and hands every other start to the program by exec,
// keeping the process, its arguments and its environment. Only the C library is linked here.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// The program installed beside this launcher (wherever its prefix now is), otherwise the one in
// the build tree.
std::string programPath()
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string installed(self, std::size_t(length));
        installed.erase(installed.rfind('/') + 1);
        installed += QUORVEL_PROGRAM_FROM_LAUNCHER;
        if (::access(installed.c_str(), X_OK) == 0)
            return installed;
    }
    return QUORVEL_PROGRAM_BUILT;
}

} // namespace

int main(int argc, char* argv[])
{
    // Only the plain question; any other combination is the program's to parse.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quorvel-player %s\n", QUORVEL_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const std::string program = programPath();
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "quorvel-player: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
}
