#pragma once
#include <cstdint>
#include <string>

#include "platform/File.h"
#include "storage/StorageError.h"

// Error codes of one copy of a TBlockFile; a code stays until that copy's next successful call.
enum class TBlockFileError : int32_t {
    None = 0,
    OpenFailed = 10,   // the existing file could not be opened
    CreateFailed = 11, // the file could not be created
    ReadFailed = 12,
    WriteFailed = 13,
};
const char* BlockFileErrorName(TBlockFileError Code);

// Opens Path for reading and writing without truncating it, creating it empty when missing
// (O_EXCL, so a file another process creates meanwhile is opened, never truncated).
// Returns None, OpenFailed or CreateFailed.
TBlockFileError OpenOrCreate(TFile& File, const std::string& Path);

// Runs of bytes at absolute offsets of one file, optionally kept twice: a main file and a
// mirror that receive the same writes. No header, no framing: TTableFile gives the bytes their
// structure. Failures raise EStorageError. Takes no lock; one thread at a time.
class TBlockFile {
public:
    TBlockFile() = default;
    ~TBlockFile();
    TBlockFile(const TBlockFile&) = delete;
    TBlockFile& operator=(const TBlockFile&) = delete;

    // Opens or creates the main file and, when MirrorName is not empty, the mirror; closes
    // first when open. Raises CannotOpen when the main file (no mirror) or both copies fail.
    void Open(const std::string& FileName, const std::string& MirrorName);
    // Reads up to Count bytes at Offset; fewer at the end of the file is not an error. The
    // mirror is read only when the main file fails.
    int32_t ReadBlock(int32_t Offset, int32_t Count, void* Buffer);
    // Writes Count bytes at Offset to both copies.
    int32_t WriteBlock(int32_t Offset, int32_t Count, const void* Buffer);
    void Close();

    bool Active() const { return IsActive; }
    // Logical end of the file: where the next appended data goes.
    int32_t FileSize() const { return Size; }
    const std::string& FileName() const { return MainName; }
    const std::string& MirrorName() const { return MirrorPath; }
    bool HasMirror() const { return WithMirror; }
    TBlockFileError MainError() const { return MainCode; }
    TBlockFileError MirrorError() const { return MirrorCode; }

private:
    void Clear();
    // Raises Failure when the operation failed on every copy in use.
    void CheckError(TStorageFailure Failure) const;

    TFile Main;
    TFile Mirror;
    std::string MainName;
    std::string MirrorPath;
    bool WithMirror = false;
    bool IsActive = false;
    TBlockFileError MainCode = TBlockFileError::None;
    TBlockFileError MirrorCode = TBlockFileError::None;
    int32_t Size = 0;
};
