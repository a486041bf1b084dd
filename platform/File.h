#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/SystemResult.h"

// How TFile::Open treats the path.
enum class TOpenMode {
    ReadOnly,   // an existing file, for reading
    ReadWrite,  // an existing file, for reading and writing, not truncated
    Create,     // created when missing, truncated when present
    CreateNew,  // created; fails with EEXIST when the name exists
    Append,     // created when missing; every write goes to the end
};

// An open file. Other processes may read and write it meanwhile (no mandatory locking);
// descriptors are close-on-exec.
class TFile {
public:
    TFile() = default;
    ~TFile();
    TFile(TFile&& Other) noexcept;
    TFile& operator=(TFile&& Other) noexcept;
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // A file it creates gets Permissions (the owner's only by default: what the gateway writes is
    // private); an existing file keeps its mode.
    TStatus Open(const std::string& Path, TOpenMode Mode, int Permissions = 0600);
    bool IsOpen() const { return Fd >= 0; }
    // Closes the file, even when the system reports a failure.
    TStatus Close();

    // Size in bytes.
    TSystemResult<int64_t> Size();
    // Reads up to Count bytes at Offset: the count read (0 at the end).
    TSystemResult<size_t> ReadAt(int64_t Offset, void* Buffer, size_t Count);
    // Writes all Count bytes at Offset; a write that takes no byte fails with EIO.
    TStatus WriteAt(int64_t Offset, const void* Buffer, size_t Count);
    // Writes all Count bytes at the current position (the end in Append mode).
    TStatus Write(const void* Buffer, size_t Count);
    TStatus Write(const std::string& Bytes) { return Write(Bytes.data(), Bytes.size()); }
    // Cuts the file to Size bytes.
    TStatus Truncate(int64_t Size);
    // Flushes the file's data to the disk.
    TStatus Sync();

    // Advisory whole-file lock shared by every process that asks for it (flock).
    TStatus LockExclusive();
    TStatus Unlock();

    int Handle() const { return Fd; }

private:
    // Repeats WriteOnce(data, size, bytes done so far) until every byte is written.
    template <typename TWriteOnce>
    TStatus WriteLoop(const void* Buffer, size_t Count, TWriteOnce WriteOnce);

    int Fd = -1;
};
