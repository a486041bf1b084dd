/*
 * Checks the named settings kept in a single file: typed reads with defaults, the exact bytes
 * written, refused and damaged records, and writing by several users of the same file. Tests write
 * through one TSettingsFile and then look at the raw file or read it through a second object,
 * which shows what really reached the disk. BeginWrite returns a session object that holds the
 * file's lock for as long as it lives and first brings the directory of records up to date.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/StorageTestFiles.h"
#include "storage/SettingsFile.h"

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own directory and starts
// without a settings file.
class SettingsFile : public ::testing::Test {
protected:
    std::string Path() const { return Dir.Path + "qarn.cfg"; }
    TTempDir Dir;
};

// Whether another open file description can take the file's lock right now.
bool LockIsFree(const std::string& Path)
{
    // Such a lock belongs to the open file description, so opening the file again conflicts with
    // the holder even inside the same process.
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Saved at once, because close may change errno. Closing also gives up a lock the probe has
    // just taken, so asking leaves the file unlocked.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    // A refusal must come from a lock held elsewhere; a file that could not be opened would
    // otherwise pass as locked.
    EXPECT_TRUE(free || error == EWOULDBLOCK);
    return free;
}

} // namespace

TEST_F(SettingsFile, NewFileReadsDefaultsAndStaysEmpty)
{
    TSettingsFile config(Path());
    EXPECT_EQ(config.ReadString("admUser", "admin"), "admin");
    EXPECT_EQ(config.ReadInteger("HttpPort", 80), 80);
    EXPECT_TRUE(config.ReadBool("SnppEn", true));
    EXPECT_FALSE(config.ReadBool("GsmEn1", false));
    EXPECT_EQ(ReadBytes(Path()), "") << "reading stores nothing";
}

TEST_F(SettingsFile, SnppPortWritesThe64ByteRecordAndRewritesInPlace)
{
    {
        TSettingsFile config(Path());
        EXPECT_TRUE(config.WriteInteger("SnppPort", 444));
        // The record is 1 byte 01, 13 bytes of payload, 41 spaces, 8 digits of the sum and 1 byte
        // 02, together 64. The literal is split before "444" because a hex escape would swallow
        // the digits after it.
        EXPECT_EQ(ReadBytes(Path()), std::string("\x01SnppPort\x03" "444\x03", 14) + std::string(41, ' ') + "22197E07\x02");
        EXPECT_TRUE(config.WriteInteger("SnppPort", 445));
        // The new value needs no more room, so the record is replaced where it stands.
        EXPECT_EQ(ReadBytes(Path()).size(), 64u);
    }
    TSettingsFile again(Path());
    EXPECT_EQ(again.ReadInteger("SnppPort", 1), 445);
}

// The default is used only for a name that is not stored. A stored text that cannot be read gives
// 0 or false, which is why "abc" yields 0 and not 99.
TEST_F(SettingsFile, TypedReadsOfStoredTexts)
{
    TSettingsFile config(Path());
    struct TCase {
        const char* Stored;
        int32_t Integer; // ReadInteger with default 99
        bool Boolean;    // ReadBool with default true
    };
    const TCase cases[] = {{"abc", 0, false}, {"t", 0, true}, {"T", 0, true}, {"F", 0, false},
                           {"x", 0, false},   {"", 0, false}, {"-17", -17, false}};
    for (const TCase& c : cases) {
        ASSERT_TRUE(config.WriteString("Key", c.Stored));
        EXPECT_EQ(config.ReadInteger("Key", 99), c.Integer) << '"' << c.Stored << '"';
        EXPECT_EQ(config.ReadBool("Key", true), c.Boolean) << '"' << c.Stored << '"';
        EXPECT_EQ(config.ReadString("Key", "d"), c.Stored);
    }
    EXPECT_TRUE(config.WriteBool("B", false));
    EXPECT_EQ(config.ReadString("B", ""), "F");
}

// Names are compared byte by byte, so a misspelt case reads the default and writing it adds a
// second setting.
TEST_F(SettingsFile, NamesDifferingInCaseAreDifferentSettings)
{
    TSettingsFile config(Path());
    config.WriteString("SnppPort", "444");
    config.WriteString("snppport", "555");
    EXPECT_EQ(config.ReadString("SnppPort", ""), "444");
    EXPECT_EQ(config.ReadString("snppport", ""), "555");
    EXPECT_EQ(config.ReadString("SNPPPORT", "none"), "none");
    EXPECT_EQ(config.ReadAll().size(), 2u);
}

// The bytes 01, 02 and 03 mark the parts of a record, so a name or value containing one would make
// the record unreadable. Such a write returns false before anything on disk changes.
TEST_F(SettingsFile, RefusedValueKeepsTheStoredOneAndTheFile)
{
    TSettingsFile config(Path());
    config.WriteString("Name", "old");
    const std::string before = ReadBytes(Path());
    // The literal is split because "b" is a hex digit and would become part of the escape.
    EXPECT_FALSE(config.WriteString("Name", std::string("a\x01" "b")));
    EXPECT_FALSE(config.WriteString("Other", std::string("a\x03")));
    EXPECT_FALSE(config.WriteString(std::string("N\x02"), "v"));
    EXPECT_EQ(ReadBytes(Path()), before);
    EXPECT_EQ(config.ReadString("Name", ""), "old");
    EXPECT_EQ(config.ReadString("Other", "absent"), "absent");
}

TEST_F(SettingsFile, LongValueMovesToTheEndAndReadsBack)
{
    TSettingsFile config(Path());
    config.WriteString("A", "1");
    config.WriteString("B", "2");
    const std::string longer(300, 'L');
    config.WriteString("A", longer);
    EXPECT_EQ(config.ReadString("A", ""), longer);
    const std::string bytes = ReadBytes(Path());
    EXPECT_EQ(bytes.substr(0, 64), std::string(64, '\0'));
    // A's payload is 1 + 1 + 300 + 1 = 303 bytes; with 10 bytes of framing that is 313, rounded up
    // to 320. It follows the first 128 bytes, where A's old area is now zeros and B is unchanged.
    EXPECT_EQ(bytes.size(), 128u + 320u);
    const std::vector<TSetting> all = config.ReadAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Name, "A") << "directory order: A keeps its entry";
    EXPECT_EQ(all[1].Name, "B");
}

TEST_F(SettingsFile, DamagedRecordIsInvisibleAndTheNextWriteGoesElsewhere)
{
    std::string damaged = HandRecord(NameValue("HttpPort", "8080"), 64);
    // Position 60 lies among the sum's digits, and the replacement is different whatever digit
    // stood there.
    damaged[60] = damaged[60] == '0' ? '1' : '0';
    WriteBytes(Path(), damaged);
    TSettingsFile config(Path());
    EXPECT_EQ(config.ReadInteger("HttpPort", 80), 80);
    config.WriteInteger("HttpPort", 8081);
    // The damaged bytes are not treated as free space, so the new record is stored behind them and
    // they stay as they were.
    EXPECT_EQ(ReadBytes(Path()).substr(0, 64), damaged);
    EXPECT_EQ(config.ReadInteger("HttpPort", 80), 8081);
}

TEST_F(SettingsFile, FileThatCannotBeOpenedRaises)
{
    // A directory at the settings path makes opening fail regardless of the user's permissions.
    ASSERT_EQ(::mkdir(Path().c_str(), 0755), 0);
    try {
        TSettingsFile config(Path());
        FAIL() << "opened a directory";
    } catch (const EStorageError& error) {
        EXPECT_EQ(error.Utf8Text(), "Невозможно открыть файлы");
    }
}

// Without the rescan, a writer whose directory predates another process's record would put
// its own record over it.
TEST_F(SettingsFile, WriteSessionRescansSoAnotherWritersRecordSurvives)
{
    // Opened while the file is still empty, so its directory knows nothing of the record the tool
    // adds next at the start of the file.
    TSettingsFile gateway(Path());
    {
        TSettingsFile tool(Path());
        const TSettingsWriteSession session = tool.BeginWrite();
        tool.WriteString("FromTool", "1");
    }
    {
        // Taking the session makes gateway see the tool's record, so its own goes behind it.
        const TSettingsWriteSession session = gateway.BeginWrite();
        gateway.WriteString("FromGateway", "2");
    }
    TSettingsFile reader(Path());
    EXPECT_EQ(reader.ReadString("FromTool", ""), "1");
    EXPECT_EQ(reader.ReadString("FromGateway", ""), "2");
}

// Opening the file takes no lock; only the session does, and leaving its block releases it. A
// session kept longer than the writes would hold back other writers for that time.
TEST_F(SettingsFile, WriteSessionHoldsTheAdvisoryLock)
{
    TSettingsFile config(Path());
    EXPECT_TRUE(LockIsFree(Path()));
    {
        const TSettingsWriteSession session = config.BeginWrite();
        EXPECT_FALSE(LockIsFree(Path()));
        config.WriteString("A", "1");
        EXPECT_FALSE(LockIsFree(Path())) << "writing keeps the lock";
    }
    EXPECT_TRUE(LockIsFree(Path())) << "released with the session";
    EXPECT_EQ(config.ReadString("A", ""), "1");
}
