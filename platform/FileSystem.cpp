#include "platform/FileSystem.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

bool FileExists(const std::string& Path)
{
    struct stat info {};
    // stat follows symbolic links: a link to a device counts as a file, a dangling link as
    // missing.
    return ::stat(Path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& Path)
{
    struct stat info {};
    return ::stat(Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsCharacterDevice(const std::string& Path)
{
    struct stat info {};
    return ::stat(Path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::optional<int64_t> RegularFileSize(const std::string& Path)
{
    struct stat info {};
    if (::stat(Path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<int64_t>(info.st_size);
}

std::optional<int64_t> FileModifiedNs(const std::string& Path)
{
    struct stat info {};
    if (::stat(Path.c_str(), &info) != 0)
        return std::nullopt;
    // Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

TStatus CreateDirectory(const std::string& Path) { return SystemCallStatus(::mkdir(Path.c_str(), 0700)); }

TStatus DeleteFile(const std::string& Path) { return SystemCallStatus(::unlink(Path.c_str())); }

TStatus LinkNoReplace(const std::string& From, const std::string& To)
{
    // link refuses an existing name in one step, where rename would replace it. Both names must
    // lie on the same file system.
    return SystemCallStatus(::link(From.c_str(), To.c_str()));
}

TStatus SyncDirectory(const std::string& Path)
{
    const int fd = ::open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return TSystemError::Last();
    // The status is taken before close, which may change errno.
    const TStatus synced = SystemCallStatus(::fsync(fd));
    ::close(fd);
    return synced;
}

TSystemResult<std::vector<std::string>> ListDirectory(const std::string& Path)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(Path.c_str());
    if (dir == nullptr)
        return TSystemError::Last();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

TSystemResult<uint64_t> FreeDiskBytes(const std::string& Path)
{
    struct statvfs info {};
    if (::statvfs(Path.c_str(), &info) != 0)
        return TSystemError::Last();
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

std::string WithTrailingSlash(const std::string& Path)
{
    // An empty path stays empty because adding the slash would turn it into the root directory.
    return Path.empty() || Path.back() == '/' ? Path : Path + "/";
}

TSystemResult<std::string> CurrentDirectory()
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return TSystemError::Last();
    return std::string(buffer);
}

TSystemResult<std::string> ExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n < 0)
        return TSystemError::Last();
    return std::string(buffer, static_cast<size_t>(n));
}
