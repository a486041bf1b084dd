#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "store/sqlite/SqliteDatabase.h"
#include "tests/support/TempDir.h"

namespace {

constexpr uintmax_t GrowthStep = 1 << 20;

void UseWal(TSqliteDatabase& Db)
{
    Db.Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL");
    Db.Execute("CREATE TABLE IF NOT EXISTS t (name TEXT, body BLOB)");
}

// Rows of 3000 bytes each, in one transaction: a page or more a row.
void InsertRows(TSqliteDatabase& Db, const std::string& Name, int Count)
{
    TSqliteStatement insert(Db, "INSERT INTO t (name, body) VALUES (?, randomblob(3000))");
    for (int i = 0; i < Count; ++i)
        insert.Bind(1, Name).Run();
}

int64_t CountOf(TSqliteDatabase& Db, const std::string& Name)
{
    TSqliteStatement count(Db, "SELECT count(*) FROM t WHERE name = ?");
    count.Bind(1, Name).Step();
    return count.Integer(0);
}

std::string IntegrityOf(TSqliteDatabase& Db)
{
    TSqliteStatement check(Db, "PRAGMA integrity_check");
    check.Step();
    return check.Text(0);
}

// The file size limit of the process for the life of the object; writes past it fail as on a
// full disk (EFBIG, with SIGXFSZ ignored).
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Saved);
        Signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = Saved;
        tight.rlim_cur = Bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, Signal);
    }

private:
    rlimit Saved{};
    void (*Signal)(int) = nullptr;
};

} // namespace

// A WAL file grows by whole steps of zeros; where the disk has no room for a step, commits
// still go in. A transaction larger than one write of the file system (over 128 KiB of frames)
// is written whole.
TEST(WalWriteBatching, TheWalGrowsByStepsAndATightDiskStillTakesEveryCommit)
{
    TTempDir dir;
    const std::string roomy = dir.Path + "roomy.db";
    const std::string tight = dir.Path + "tight.db";
    {
        TSqliteDatabase db(roomy);
        UseWal(db);
        InsertRows(db, "first", 1);
        EXPECT_EQ(std::filesystem::file_size(roomy + "-wal") % GrowthStep, 0u);
        TSqliteTransaction large(db);
        InsertRows(db, "large", 200);
        large.Commit();
    }
    {
        const TFileSizeLimit limit(GrowthStep / 2);
        TSqliteDatabase db(tight);
        UseWal(db);
        for (int i = 0; i < 20; ++i)
            EXPECT_NO_THROW(InsertRows(db, "tight", 1));
    }
    TSqliteDatabase reopenedRoomy(roomy);
    EXPECT_EQ(CountOf(reopenedRoomy, "first"), 1);
    EXPECT_EQ(CountOf(reopenedRoomy, "large"), 200);
    EXPECT_EQ(IntegrityOf(reopenedRoomy), "ok");
    TSqliteDatabase reopenedTight(tight);
    EXPECT_EQ(CountOf(reopenedTight, "tight"), 20);
    EXPECT_EQ(IntegrityOf(reopenedTight), "ok");
}

// A transaction too large for its page cache writes frames before it ends; rolled back, those
// frames are dead, and once its writer's lock is gone another connection writes its own where
// they were (the WAL was emptied first, so both start at its top). Nothing of the dead ones may
// reach the file later, when the first connection next touches its WAL.
TEST(WalWriteBatching, FramesOfARolledBackTransactionNeverOverwriteAnotherConnectionsCommit)
{
    TTempDir dir;
    const std::string path = dir.Path + "t.db";
    {
        TSqliteDatabase first(path);
        TSqliteDatabase second(path);
        UseWal(first);
        UseWal(second);
        first.Execute("PRAGMA cache_size = 10; PRAGMA wal_checkpoint(TRUNCATE)");
        {
            TSqliteTransaction spilled(first);
            InsertRows(first, "rolled back", 20);
        }
        TSqliteTransaction kept(second);
        InsertRows(second, "kept", 3);
        kept.Commit();
        EXPECT_EQ(CountOf(first, "kept"), 3);
        EXPECT_EQ(CountOf(first, "rolled back"), 0);
    }
    TSqliteDatabase reopened(path);
    EXPECT_EQ(CountOf(reopened, "kept"), 3);
    EXPECT_EQ(IntegrityOf(reopened), "ok");
}
