#include "store/sqlite/WalWriteBatching.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr const char* LayerName = "qarn-wal-batching";
// A WAL frame's header: page number, then the database's size in pages after a commit (zero
// for every frame but a transaction's last), salts and checksums, all big-endian.
constexpr int FrameHeaderBytes = 24;
constexpr int CommitSizeOffset = 4;
// The default file system writes less than 128 KiB a call: frames kept waiting, and zeros,
// go out in writes of at most this size (a page is at most 64 KiB).
constexpr size_t WriteLimitBytes = 64 * 1024;
// What a WAL file grows by at once; SQLite restarts it from the top once checkpointed, at about
// four of these with the default checkpoint size.
constexpr int64_t GrowthBytes = 1 << 20;
// The writer's lock among the WAL's shared-memory locks.
constexpr int WriterLockSlot = 0;

// The default file system, set once before the layer is registered.
sqlite3_vfs* Inner = nullptr;

struct TLayerFile;

// The frames of one connection's WAL file that wait to be written, as one run of bytes.
struct TWalBatch {
    sqlite3_file* File;
    // The same connection's main database file, while it is open.
    TLayerFile* Database;
    int64_t Start = 0;
    std::vector<unsigned char> Bytes{};
    // The file's size when this connection last wrote past what it knew: bytes it has, frames
    // or zeros.
    int64_t Held = 0;
    // The last write was a commit frame's header: its page, next, ends the transaction's run.
    bool CommitNext = false;

    void Grow(int64_t End);
    int WriteOut(const unsigned char* Data, size_t Size, int64_t Offset);
    int Flush();
    int Write(const unsigned char* Data, int Size, int64_t Offset);
};

// Any file opened through the layer; the default file system's own lives right after it, in
// the same allocation. A WAL file owns its batch; a main database file points at its
// connection's WAL batch while the WAL file is open.
struct TLayerFile {
    sqlite3_file Base;
    sqlite3_file* Real;
    TWalBatch* Wal;
};

TLayerFile* LayerOf(sqlite3_file* File) { return reinterpret_cast<TLayerFile*>(File); }

sqlite3_file* RealOf(sqlite3_file* File) { return LayerOf(File)->Real; }

uint32_t BigEndian32(const unsigned char* Bytes)
{
    return static_cast<uint32_t>(Bytes[0]) << 24 | static_cast<uint32_t>(Bytes[1]) << 16 |
           static_cast<uint32_t>(Bytes[2]) << 8 | Bytes[3];
}

int64_t NextStep(int64_t End) { return (End + GrowthBytes - 1) / GrowthBytes * GrowthBytes; }

// Zeros from End up to the next step. A disk too full for them keeps what it took.
void TWalBatch::Grow(int64_t End)
{
    static const std::vector<unsigned char> zeros(WriteLimitBytes, 0);
    const int64_t step = NextStep(End);
    for (int64_t at = End; at < step; at += static_cast<int64_t>(WriteLimitBytes)) {
        const int piece = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(WriteLimitBytes), step - at));
        if (File->pMethods->xWrite(File, zeros.data(), piece, at) != SQLITE_OK) {
            Held = at;
            return;
        }
    }
    Held = step;
}

int TWalBatch::WriteOut(const unsigned char* Data, size_t Size, int64_t Offset)
{
    const int64_t end = Offset + static_cast<int64_t>(Size);
    // Another connection may have grown the file since this one last looked.
    if (sqlite3_int64 size = 0; end > Held && File->pMethods->xFileSize(File, &size) == SQLITE_OK)
        Held = size;
    const bool grows = end > Held;
    if (const int code = File->pMethods->xWrite(File, Data, static_cast<int>(Size), Offset); code != SQLITE_OK)
        return code;
    if (grows)
        Grow(end);
    return SQLITE_OK;
}

int TWalBatch::Flush()
{
    CommitNext = false;
    if (Bytes.empty())
        return SQLITE_OK;
    const int code = WriteOut(Bytes.data(), Bytes.size(), Start);
    Bytes.clear();
    return code;
}

int TWalBatch::Write(const unsigned char* Data, int Size, int64_t Offset)
{
    if (!Database) // its hooks are gone with the database file
        return WriteOut(Data, static_cast<size_t>(Size), Offset);
    const bool follows = Offset == Start + static_cast<int64_t>(Bytes.size());
    if (!Bytes.empty() && (!follows || Bytes.size() + static_cast<size_t>(Size) > WriteLimitBytes)) {
        if (const int code = Flush(); code != SQLITE_OK)
            return code;
    }
    if (Bytes.empty())
        Start = Offset;
    Bytes.insert(Bytes.end(), Data, Data + Size);
    const bool commitPage = CommitNext;
    CommitNext = Size == FrameHeaderBytes && BigEndian32(Data + CommitSizeOffset) != 0;
    return commitPage || Bytes.size() >= WriteLimitBytes ? Flush() : SQLITE_OK;
}

// WAL files: writes are batched; every other call first writes what waits.

template <typename TCall> int Flushed(sqlite3_file* File, TCall Call)
{
    if (const int code = LayerOf(File)->Wal->Flush(); code != SQLITE_OK)
        return code;
    return Call(RealOf(File));
}

int WalClose(sqlite3_file* File)
{
    TWalBatch* batch = LayerOf(File)->Wal;
    const int flushed = batch->Flush();
    if (batch->Database)
        batch->Database->Wal = nullptr;
    delete batch;
    const int closed = RealOf(File)->pMethods->xClose(RealOf(File));
    return flushed != SQLITE_OK ? flushed : closed;
}

int WalRead(sqlite3_file* File, void* Data, int Size, sqlite3_int64 Offset)
{
    return Flushed(File, [&](sqlite3_file* f) { return f->pMethods->xRead(f, Data, Size, Offset); });
}

int WalWrite(sqlite3_file* File, const void* Data, int Size, sqlite3_int64 Offset)
{
    return LayerOf(File)->Wal->Write(static_cast<const unsigned char*>(Data), Size, Offset);
}

int WalTruncate(sqlite3_file* File, sqlite3_int64 Size)
{
    return Flushed(File, [&](sqlite3_file* f) {
        const int code = f->pMethods->xTruncate(f, Size);
        if (code == SQLITE_OK)
            LayerOf(File)->Wal->Held = Size;
        return code;
    });
}

int WalSync(sqlite3_file* File, int Flags)
{
    return Flushed(File, [&](sqlite3_file* f) { return f->pMethods->xSync(f, Flags); });
}

int WalFileSize(sqlite3_file* File, sqlite3_int64* Size)
{
    return Flushed(File, [&](sqlite3_file* f) { return f->pMethods->xFileSize(f, Size); });
}

int WalFileControl(sqlite3_file* File, int Op, void* Argument)
{
    return Flushed(File, [&](sqlite3_file* f) { return f->pMethods->xFileControl(f, Op, Argument); });
}

// Calls that touch no bytes of the file go straight to it, on every kind of file.

int Lock(sqlite3_file* File, int Level) { return RealOf(File)->pMethods->xLock(RealOf(File), Level); }

int Unlock(sqlite3_file* File, int Level) { return RealOf(File)->pMethods->xUnlock(RealOf(File), Level); }

int CheckReservedLock(sqlite3_file* File, int* Held)
{
    return RealOf(File)->pMethods->xCheckReservedLock(RealOf(File), Held);
}

int SectorSize(sqlite3_file* File) { return RealOf(File)->pMethods->xSectorSize(RealOf(File)); }

int DeviceCharacteristics(sqlite3_file* File) { return RealOf(File)->pMethods->xDeviceCharacteristics(RealOf(File)); }

const sqlite3_io_methods WalMethods = {
    .iVersion = 1,
    .xClose = WalClose,
    .xRead = WalRead,
    .xWrite = WalWrite,
    .xTruncate = WalTruncate,
    .xSync = WalSync,
    .xFileSize = WalFileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = WalFileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

// Other files: every call passes through. On a main database file the frames of its
// connection's WAL are written before the shared memory publishes them (a barrier) and before
// the writer's lock goes: frames still waiting then are a rolled-back transaction's, and
// another connection may write its own where they would go.

void FlushWalOf(sqlite3_file* File)
{
    if (TWalBatch* batch = LayerOf(File)->Wal)
        batch->Flush();
}

int Close(sqlite3_file* File)
{
    if (TWalBatch* batch = LayerOf(File)->Wal) {
        batch->Flush();
        batch->Database = nullptr;
    }
    return RealOf(File)->pMethods->xClose(RealOf(File));
}

int Read(sqlite3_file* File, void* Data, int Size, sqlite3_int64 Offset)
{
    return RealOf(File)->pMethods->xRead(RealOf(File), Data, Size, Offset);
}

int Write(sqlite3_file* File, const void* Data, int Size, sqlite3_int64 Offset)
{
    return RealOf(File)->pMethods->xWrite(RealOf(File), Data, Size, Offset);
}

int Truncate(sqlite3_file* File, sqlite3_int64 Size) { return RealOf(File)->pMethods->xTruncate(RealOf(File), Size); }

int Sync(sqlite3_file* File, int Flags) { return RealOf(File)->pMethods->xSync(RealOf(File), Flags); }

int FileSize(sqlite3_file* File, sqlite3_int64* Size) { return RealOf(File)->pMethods->xFileSize(RealOf(File), Size); }

int FileControl(sqlite3_file* File, int Op, void* Argument)
{
    return RealOf(File)->pMethods->xFileControl(RealOf(File), Op, Argument);
}

int ShmMap(sqlite3_file* File, int Region, int RegionSize, int Extend, void volatile** Mapped)
{
    return RealOf(File)->pMethods->xShmMap(RealOf(File), Region, RegionSize, Extend, Mapped);
}

int ShmLock(sqlite3_file* File, int Slot, int Count, int Flags)
{
    if (Flags == (SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE) && Slot == WriterLockSlot)
        FlushWalOf(File);
    return RealOf(File)->pMethods->xShmLock(RealOf(File), Slot, Count, Flags);
}

void ShmBarrier(sqlite3_file* File)
{
    FlushWalOf(File);
    RealOf(File)->pMethods->xShmBarrier(RealOf(File));
}

int ShmUnmap(sqlite3_file* File, int Delete) { return RealOf(File)->pMethods->xShmUnmap(RealOf(File), Delete); }

int Fetch(sqlite3_file* File, sqlite3_int64 Offset, int Size, void** Mapped)
{
    return RealOf(File)->pMethods->xFetch(RealOf(File), Offset, Size, Mapped);
}

int Unfetch(sqlite3_file* File, sqlite3_int64 Offset, void* Mapped)
{
    return RealOf(File)->pMethods->xUnfetch(RealOf(File), Offset, Mapped);
}

const sqlite3_io_methods PassMethods = {
    .iVersion = 3,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = Fetch,
    .xUnfetch = Unfetch,
};

// The main database file of a WAL being opened, when it was opened through the layer.
TLayerFile* DatabaseOf(sqlite3_filename Name)
{
    sqlite3_file* database = sqlite3_database_file_object(Name);
    return database && database->pMethods == &PassMethods ? LayerOf(database) : nullptr;
}

int Open(sqlite3_vfs*, sqlite3_filename Name, sqlite3_file* File, int Flags, int* OutFlags)
{
    TLayerFile* layer = LayerOf(File);
    layer->Base.pMethods = nullptr;
    layer->Real = reinterpret_cast<sqlite3_file*>(layer + 1);
    layer->Wal = nullptr;
    if (const int code = Inner->xOpen(Inner, Name, layer->Real, Flags, OutFlags); code != SQLITE_OK)
        return code;
    // A WAL batches only with its database file's hooks behind it.
    TLayerFile* database = Flags & SQLITE_OPEN_WAL ? DatabaseOf(Name) : nullptr;
    if (!database) {
        layer->Base.pMethods = &PassMethods;
        return SQLITE_OK;
    }
    layer->Wal = new TWalBatch{.File = layer->Real, .Database = database};
    database->Wal = layer->Wal;
    layer->Base.pMethods = &WalMethods;
    return SQLITE_OK;
}

// The file system's other calls go to the default one.

int Delete(sqlite3_vfs*, const char* Name, int SyncFolder) { return Inner->xDelete(Inner, Name, SyncFolder); }

int Access(sqlite3_vfs*, const char* Name, int Flags, int* Result)
{
    return Inner->xAccess(Inner, Name, Flags, Result);
}

int FullPathname(sqlite3_vfs*, const char* Name, int Size, char* Out)
{
    return Inner->xFullPathname(Inner, Name, Size, Out);
}

void* DlOpen(sqlite3_vfs*, const char* Name) { return Inner->xDlOpen(Inner, Name); }

void DlError(sqlite3_vfs*, int Size, char* Message) { Inner->xDlError(Inner, Size, Message); }

void (*DlSym(sqlite3_vfs*, void* Library, const char* Symbol))(void) { return Inner->xDlSym(Inner, Library, Symbol); }

void DlClose(sqlite3_vfs*, void* Library) { Inner->xDlClose(Inner, Library); }

int Randomness(sqlite3_vfs*, int Size, char* Out) { return Inner->xRandomness(Inner, Size, Out); }

int Sleep(sqlite3_vfs*, int Microseconds) { return Inner->xSleep(Inner, Microseconds); }

int CurrentTime(sqlite3_vfs*, double* Now) { return Inner->xCurrentTime(Inner, Now); }

int GetLastError(sqlite3_vfs*, int Size, char* Message) { return Inner->xGetLastError(Inner, Size, Message); }

int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* Now) { return Inner->xCurrentTimeInt64(Inner, Now); }

sqlite3_vfs Layer = {
    .iVersion = 2,
    .szOsFile = 0,
    .mxPathname = 0,
    .pNext = nullptr,
    .zName = LayerName,
    .pAppData = nullptr,
    .xOpen = Open,
    .xDelete = Delete,
    .xAccess = Access,
    .xFullPathname = FullPathname,
    .xDlOpen = DlOpen,
    .xDlError = DlError,
    .xDlSym = DlSym,
    .xDlClose = DlClose,
    .xRandomness = Randomness,
    .xSleep = Sleep,
    .xCurrentTime = CurrentTime,
    .xGetLastError = GetLastError,
    .xCurrentTimeInt64 = CurrentTimeInt64,
    .xSetSystemCall = nullptr,
    .xGetSystemCall = nullptr,
    .xNextSystemCall = nullptr,
};

} // namespace

const char* WalBatchingVfs()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        Inner = sqlite3_vfs_find(nullptr);
        Layer.szOsFile = static_cast<int>(sizeof(TLayerFile)) + Inner->szOsFile;
        Layer.mxPathname = Inner->mxPathname;
        sqlite3_vfs_register(&Layer, 0);
    });
    return LayerName;
}
