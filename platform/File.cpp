#include "platform/File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

int FlagsOf(TOpenMode Mode)
{
    switch (Mode) {
    case TOpenMode::ReadOnly:
        return O_RDONLY;
    case TOpenMode::ReadWrite:
        return O_RDWR;
    case TOpenMode::Create:
        return O_RDWR | O_CREAT | O_TRUNC;
    // O_EXCL makes the open fail when the path already exists, where Create would empty that file.
    case TOpenMode::CreateNew:
        return O_RDWR | O_CREAT | O_EXCL;
    case TOpenMode::Append:
        return O_WRONLY | O_CREAT | O_APPEND;
    }
    return O_RDONLY;
}

} // namespace

TFile::~TFile()
{
    if (Fd >= 0)
        ::close(Fd);
}

// The source is left with -1, so just one of the two objects closes the descriptor.
TFile::TFile(TFile&& Other) noexcept : Fd(std::exchange(Other.Fd, -1)) {}

TFile& TFile::operator=(TFile&& Other) noexcept
{
    if (this != &Other) {
        if (Fd >= 0)
            ::close(Fd);
        Fd = std::exchange(Other.Fd, -1);
    }
    return *this;
}

TStatus TFile::Open(const std::string& Path, TOpenMode Mode, int Permissions)
{
    if (Fd >= 0)
        (void)Close();
    // Permissions matter only for the modes that can create a file, and the process umask still
    // applies to them.
    Fd = ::open(Path.c_str(), FlagsOf(Mode) | O_CLOEXEC, Permissions);
    return Fd >= 0 ? TStatus() : TSystemError::Last();
}

TStatus TFile::Close()
{
    if (Fd < 0)
        return {};
    // Fd becomes -1 before the result is known, so a failed close is not repeated on a number that
    // may since belong to another file.
    return SystemCallStatus(::close(std::exchange(Fd, -1)));
}

TSystemResult<int64_t> TFile::Size()
{
    struct stat info {};
    if (::fstat(Fd, &info) != 0)
        return TSystemError::Last();
    return static_cast<int64_t>(info.st_size);
}

TSystemResult<size_t> TFile::ReadAt(int64_t Offset, void* Buffer, size_t Count)
{
    size_t done = 0;
    while (done < Count) {
        const ssize_t n = ::pread(Fd, static_cast<char*>(Buffer) + done, Count - done, Offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return TSystemError::Last();
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

TStatus TFile::WriteAt(int64_t Offset, const void* Buffer, size_t Count)
{
    // Done moves the offset along with the data, so a partial write resumes where it stopped. The
    // descriptor's own file position is not used.
    return WriteLoop(Buffer, Count, [this, Offset](const char* Data, size_t Size, size_t Done) {
        return ::pwrite(Fd, Data, Size, Offset + static_cast<int64_t>(Done));
    });
}

TStatus TFile::Write(const void* Buffer, size_t Count)
{
    return WriteLoop(Buffer, Count, [this](const char* Data, size_t Size, size_t) { return ::write(Fd, Data, Size); });
}

template <typename TWriteOnce>
TStatus TFile::WriteLoop(const void* Buffer, size_t Count, TWriteOnce WriteOnce)
{
    size_t done = 0;
    while (done < Count) {
        const ssize_t n = WriteOnce(static_cast<const char*>(Buffer) + done, Count - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so it is reported as EIO instead of looping
        // forever.
        if (n <= 0)
            return n < 0 ? TSystemError::Last() : TSystemError(EIO);
        done += static_cast<size_t>(n);
    }
    return {};
}

TStatus TFile::Truncate(int64_t Size) { return SystemCallStatus(::ftruncate(Fd, Size)); }

TStatus TFile::Sync() { return SystemCallStatus(::fsync(Fd)); }

TStatus TFile::LockExclusive()
{
    // Blocks until the lock is free. It is advisory, holding back only those who also call flock,
    // and goes away when the open file is closed.
    while (::flock(Fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return TSystemError::Last();
    }
    return {};
}

TStatus TFile::Unlock() { return SystemCallStatus(::flock(Fd, LOCK_UN)); }
