#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <regex>
#include <stdexcept>
#include <string>

#include "app/CheckDirectory.h"
#include "app/DiskSpace.h"
#include "app/ProgramDir.h"
#include "storage/SettingsKeys.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

#include <unistd.h>

TEST(ProgramDir, FromHomeOrTheExecutable)
{
    const struct {
        const char* Name;
        const char* Home;
        const char* Executable;
        const char* Expected;
    } cases[] = {
        {"executable's directory", "", "/opt/qarn/bin/qarn", "/opt/qarn/bin/"},
        {"absolute home gets its slash", "/var/qarn", "/x/qarn", "/var/qarn/"},
        {"absolute home keeps its slash", "/var/qarn/", "/x/qarn", "/var/qarn/"},
        {"relative home under the current directory", "demo", "/x/qarn", "/srv/demo/"},
        {"relative home with its slash", "build/demo/", "/x/qarn", "/srv/build/demo/"},
    };
    // The current directory is passed in as /srv, so the result does not depend on where the tests
    // run. An absolute home ignores it, while "demo" becomes /srv/demo/.
    for (const auto& c : cases)
        EXPECT_EQ(ProgramDirOf(c.Home, c.Executable, "/srv"), c.Expected) << c.Name;
}

TEST(CheckDirectory, MakesEachPathUsableOrFallsBack)
{
    TTempDir temp;
    ASSERT_TRUE(CreateDirectory(temp.Path + "exists"));
    const std::string fallback = temp.Path + "home/";
    ASSERT_TRUE(CreateDirectory(fallback));
    TFile file;
    // Puts a plain file where the last case asks for a directory, so the name is taken and neither
    // use nor creation can succeed.
    ASSERT_TRUE(file.Open(fallback + "qarn.cfg", TOpenMode::Create));
    // Just the last level of a path is created. "Log" has an existing parent and is made, while
    // "no/such" lacks its parent and is replaced by the fallback.
    const struct {
        const char* Name;
        std::string Path;
        std::string Expected;
    } cases[] = {
        {"existing directory gets its slash", temp.Path + "exists", temp.Path + "exists/"},
        {"existing directory with its slash", temp.Path + "exists/", temp.Path + "exists/"},
        {"one missing level is created", temp.Path + "Log", temp.Path + "Log/"},
        {"a missing parent falls back", temp.Path + "no/such", fallback},
        {"empty falls back", "", fallback},
        {"a file of that name falls back", temp.Path + "home/qarn.cfg", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A copy, because the call rewrites its argument with the path to use.
        std::string path = c.Path;
        EXPECT_NO_THROW(CheckDirectory(path, fallback, "0000ABCD"));
        EXPECT_EQ(path, c.Expected);
        EXPECT_TRUE(DirectoryExists(path));
        // The id given to the call becomes part of the name of the file written as a trial, here
        // test0000ABCD.tst.
        EXPECT_FALSE(FileExists(path + "test0000ABCD.tst")) << "the write test leaves nothing behind";
    }
    // Falling back must not leave half of the missing path behind.
    EXPECT_FALSE(DirectoryExists(temp.Path + "no"));
}

TEST(CheckDirectory, AnUnwritableDirectoryFailsWithItsPath)
{
    // As root a mode does not stop writes; /proc exists and takes no new file from anybody.
    std::string path = "/proc";
    try {
        // An existing directory that refuses the trial file is an error and does not lead to the
        // fallback. The slash is added before the trial, so both the message and the path show it.
        CheckDirectory(path, "/tmp/", "00000001");
        FAIL() << "the write test passed in /proc";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cannot read/write access to directory '/proc/',");
    }
    EXPECT_EQ(path, "/proc/");
}

TEST(CheckDirectory, TestIdIsTheProcessIdInEightHexDigits)
{
    // Eight digits with leading zeros: process 4660 gives 00001234.
    const std::string id = ProcessTestId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}"))) << id;
    EXPECT_EQ(std::stoul(id, nullptr, 16), static_cast<unsigned long>(::getpid()));
}

TEST(DiskSpace, TenMebibytesIsTheLeastThatPasses)
{
    const struct {
        const char* Name;
        TSystemResult<uint64_t> Free;
        bool Passes;
    } cases[] = {
        {"query failed: no check", TSystemError(ENOSYS), true},
        {"nothing free", 0, false},
        {"one byte short", 10485759, false},
        {"9 MiB", 9 * 1048576ULL, false},
        {"exactly 10 MiB", 10485760, true},
        {"one byte more", 10485761, true},
        {"4 GiB, 0 in its low 32 bits", 1ULL << 32, true},
        {"4 GiB + 5 bytes, 5 in its low 32 bits", (1ULL << 32) + 5, true},
        {"16 TiB of 4096-byte blocks", (1ULL << 32) * 4096, true},
        {"the largest count", UINT64_MAX, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Passes) {
            EXPECT_NO_THROW(CheckFreeDiskSpace(c.Free));
        } else {
            try {
                CheckFreeDiskSpace(c.Free);
                ADD_FAILURE() << "passed";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Not enough free disk space");
            }
        }
    }
}

TEST(SettingsKeys, RouteKeysCarryTheRouteNumber)
{
    EXPECT_EQ(Settings::RouteKey(Settings::GsmEn, 1), "GsmEn1");
    EXPECT_EQ(Settings::RouteKey(Settings::GsmPhonePrefix, 3), "GsmPhonePrefix3");
    // The default port carries the number of the route, so route 2 gets COM2.
    EXPECT_EQ(Settings::GsmPortStrDefault(2), "COM2 baud=19200");
}
