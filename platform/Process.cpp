#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Marks every descriptor from 3 on close-on-exec. A descriptor some library opened without
// O_CLOEXEC would otherwise keep a listening socket bound across the restart.
void MarkDescriptorsCloseOnExec()
{
    // The flag marks the descriptors instead of closing them, so they remain usable if the exec
    // fails.
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11: walk the descriptor table.
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr)
        return;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        // atoi turns "." and ".." into 0, so they drop out with the standard streams; closedir
        // closes the walk's own descriptor.
        if (fd > 2 && fd != own)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    ::closedir(dir);
}

void ClearSignalMask()
{
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

} // namespace

TStatus CheckExecutable(const std::string& Path)
{
    if (Path.empty())
        return TSystemError(ENOENT);
    if (::access(Path.c_str(), X_OK) != 0)
        return TSystemError::Last();
    // A directory passes the access test but exec refuses it.
    struct stat info {};
    if (::stat(Path.c_str(), &info) != 0)
        return TSystemError::Last();
    if (!S_ISREG(info.st_mode))
        return TSystemError(EACCES);
    return {};
}

TSystemError ExecInPlace(const std::string& Path, const std::vector<std::string>& Args)
{
    std::vector<char*> argv;
    argv.reserve(Args.size() + 1);
    // The pointers borrow the strings in Args, which stay alive through the call.
    for (const std::string& arg : Args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the array by this null.
    argv.push_back(nullptr);

    sigset_t previous;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &previous);
    MarkDescriptorsCloseOnExec();
    // The signal mask survives an exec, so a signal blocked here would stay blocked in the new
    // image.
    ClearSignalMask();
    ::execv(Path.c_str(), argv.data());
    const TSystemError error = TSystemError::Last();
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

int ProcessId() { return static_cast<int>(::getpid()); }

TSystemResult<std::string> HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return TSystemError::Last();
    return std::string(name);
}
