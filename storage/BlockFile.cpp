#include "storage/BlockFile.h"

#include <cerrno>
#include <limits>

namespace {

constexpr int64_t MaxFileSize = std::numeric_limits<int32_t>::max();

bool Failed(TBlockFileError Code) { return Code != TBlockFileError::None; }

// Size of an opened copy, or -1 when it cannot be told or exceeds the 32-bit offsets.
int64_t CopySize(TFile& File)
{
    const int64_t size = File.Size().ValueOr(-1);
    // The -1 of a failed size query passes through, as it is below the limit.
    return size > MaxFileSize ? -1 : size;
}

// Bytes read from a copy, or -1 when it is not open or the read fails.
int64_t ReadCopy(TFile& File, int32_t Offset, int32_t Count, void* Buffer)
{
    if (!File.IsOpen())
        return -1;
    const TSystemResult<size_t> done = File.ReadAt(Offset, Buffer, static_cast<size_t>(Count));
    return done ? static_cast<int64_t>(done.Value()) : -1;
}

} // namespace

const char* BlockFileErrorName(TBlockFileError Code)
{
    switch (Code) {
    case TBlockFileError::None:
        return "none";
    case TBlockFileError::OpenFailed:
        return "open failed";
    case TBlockFileError::CreateFailed:
        return "create failed";
    case TBlockFileError::ReadFailed:
        return "read failed";
    case TBlockFileError::WriteFailed:
        return "write failed";
    }
    return "?";
}

TBlockFileError OpenOrCreate(TFile& File, const std::string& Path)
{
    // A second round covers a file another process creates between the two calls. A dangling
    // symbolic link fails both ways every time, so the rounds are bounded.
    for (int round = 0; round < 2; ++round) {
        const TStatus opened = File.Open(Path, TOpenMode::ReadWrite);
        if (opened)
            return TBlockFileError::None;
        // Only a missing file leads on to creation; one that exists but cannot be opened is
        // reported, not replaced.
        if (opened.Error().Code() != ENOENT)
            return TBlockFileError::OpenFailed;
        const TStatus created = File.Open(Path, TOpenMode::CreateNew);
        if (created)
            return TBlockFileError::None;
        if (created.Error().Code() != EEXIST)
            break;
    }
    return TBlockFileError::CreateFailed;
}

TBlockFile::~TBlockFile()
{
    // Close raises when nothing is open, and an exception leaving a destructor would end the
    // program.
    if (IsActive) {
        try {
            Close();
        } catch (const EStorageError&) {
        }
    }
}

void TBlockFile::Clear()
{
    (void)Main.Close();
    (void)Mirror.Close();
    MainName.clear();
    MirrorPath.clear();
    WithMirror = false;
    IsActive = false;
    MainCode = TBlockFileError::None;
    MirrorCode = TBlockFileError::None;
    Size = 0;
}

void TBlockFile::CheckError(TStorageFailure Failure) const
{
    // With a mirror one good copy is enough: WriteFailed beside None raises nothing, two failures
    // raise.
    const bool failed = WithMirror ? Failed(MainCode) && Failed(MirrorCode) : Failed(MainCode);
    if (failed)
        throw EStorageError(Failure);
}

void TBlockFile::Open(const std::string& FileName, const std::string& MirrorName)
{
    if (IsActive)
        Close();
    // Also wipes the names and codes left by an earlier Open that raised before setting IsActive.
    Clear();
    MainName = FileName;
    MirrorPath = MirrorName;

    int64_t mainSize = 0;
    MainCode = OpenOrCreate(Main, FileName);
    if (!Failed(MainCode) && (mainSize = CopySize(Main)) < 0) {
        (void)Main.Close();
        MainCode = TBlockFileError::OpenFailed;
    }
    int64_t mirrorSize = 0;
    WithMirror = !MirrorName.empty();
    if (WithMirror) {
        MirrorCode = OpenOrCreate(Mirror, MirrorName);
        if (!Failed(MirrorCode) && (mirrorSize = CopySize(Mirror)) < 0) {
            (void)Mirror.Close();
            MirrorCode = TBlockFileError::OpenFailed;
        }
    }
    // The longer copy counts, so appended data starts past the end of both: sizes of 100 and 80
    // give 100.
    Size = static_cast<int32_t>(mainSize > mirrorSize ? mainSize : mirrorSize);
    CheckError(TStorageFailure::CannotOpen);
    IsActive = true;
}

int32_t TBlockFile::ReadBlock(int32_t Offset, int32_t Count, void* Buffer)
{
    if (!IsActive)
        throw EStorageError(TStorageFailure::CannotPerform);
    if (Offset < 0 || Count < 0)
        throw EStorageError(TStorageFailure::CannotRead);
    int64_t done = ReadCopy(Main, Offset, Count, Buffer);
    // Reading 0 bytes at the end of the file is a success; only -1 turns to the mirror.
    MainCode = done < 0 ? TBlockFileError::ReadFailed : TBlockFileError::None;
    if (done < 0 && WithMirror) {
        done = ReadCopy(Mirror, Offset, Count, Buffer);
        MirrorCode = done < 0 ? TBlockFileError::ReadFailed : TBlockFileError::None;
    }
    CheckError(TStorageFailure::CannotRead);
    return static_cast<int32_t>(done);
}

int32_t TBlockFile::WriteBlock(int32_t Offset, int32_t Count, const void* Buffer)
{
    if (!IsActive)
        throw EStorageError(TStorageFailure::CannotPerform);
    // The subtraction runs in 64 bits: Offset 2147483600 with Count 100 exceeds 2147483547 and is
    // refused, so Offset + Count below cannot overflow.
    if (Offset < 0 || Count < 0 || Offset > MaxFileSize - Count)
        throw EStorageError(TStorageFailure::CannotWrite);
    const size_t count = static_cast<size_t>(Count);
    MainCode = Main.IsOpen() && Main.WriteAt(Offset, Buffer, count) ? TBlockFileError::None : TBlockFileError::WriteFailed;
    if (WithMirror)
        MirrorCode = Mirror.IsOpen() && Mirror.WriteAt(Offset, Buffer, count) ? TBlockFileError::None : TBlockFileError::WriteFailed;
    if (Offset + Count > Size)
        Size = Offset + Count;
    CheckError(TStorageFailure::CannotWrite);
    return Count;
}

void TBlockFile::Close()
{
    if (!IsActive)
        throw EStorageError(TStorageFailure::CannotPerform);
    // Both files are closed before either result is judged, and the object is cleared before
    // raising, so a failed close still leaves it inactive.
    const TStatus mainClosed = Main.Close();
    const TStatus mirrorClosed = Mirror.Close();
    Clear();
    if (!mainClosed || !mirrorClosed)
        throw EStorageError(TStorageFailure::CannotWrite);
}
