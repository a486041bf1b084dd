/*
 * Exercises the file class and the directory functions on a real file system, with a fresh
 * temporary directory for the tests that touch the disk. Results are compared directly with either
 * the expected value or the expected system error.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "tests/support/PrintResult.h"
#include "tests/support/TempDir.h"

TEST(File, ReadsAndWritesAtOffsets)
{
    TTempDir dir;
    TFile file;
    ASSERT_TRUE(file.Open(dir.Path + "a", TOpenMode::Create));
    ASSERT_TRUE(file.WriteAt(0, "abcdef", 6));
    // Overwrites bytes 2 and 3 in place: "abcdef" becomes "abXYef" and the size stays 6.
    ASSERT_TRUE(file.WriteAt(2, "XY", 2));
    EXPECT_EQ(file.Size(), 6);
    char buffer[16] = {};
    EXPECT_EQ(file.ReadAt(4, buffer, sizeof buffer), 2u) << "a read past the end returns what exists";
    EXPECT_EQ(std::string(buffer, 2), "ef");
    // Reading exactly at the end is a success with 0 bytes, not an error.
    EXPECT_EQ(file.ReadAt(6, buffer, 4), 0u);
    EXPECT_EQ(file.ReadAt(0, buffer, 6), 6u);
    EXPECT_EQ(std::string(buffer, 6), "abXYef");
}

TEST(File, OpenModes)
{
    TTempDir dir;
    const std::string path = dir.Path + "b";
    TFile file;
    EXPECT_EQ(file.Open(path, TOpenMode::ReadWrite), TSystemError(ENOENT)) << "an existing file only";
    ASSERT_TRUE(file.Open(path, TOpenMode::CreateNew));
    ASSERT_TRUE(file.Write("12"));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(file.Open(path, TOpenMode::CreateNew), TSystemError(EEXIST));
    ASSERT_TRUE(file.Open(path, TOpenMode::Append));
    ASSERT_TRUE(file.Write("34"));
    // The file is still open for appending here: Open moves the same object to the new mode
    // without a Close. The 4 bytes are "12" plus the appended "34".
    ASSERT_TRUE(file.Open(path, TOpenMode::ReadOnly));
    EXPECT_EQ(file.Size(), 4);
    ASSERT_TRUE(file.Open(path, TOpenMode::Create));
    EXPECT_EQ(file.Size(), 0) << "Create truncates";
}

TEST(FileSystem, DirectoriesLinksAndListing)
{
    TTempDir dir;
    EXPECT_TRUE(DirectoryExists(dir.Path));
    EXPECT_EQ(CreateDirectory(dir.Path + "missing/child"), TSystemError(ENOENT)) << "one level only";
    ASSERT_TRUE(CreateDirectory(dir.Path + "sub"));
    // A directory does not count as a file.
    EXPECT_FALSE(FileExists(dir.Path + "sub"));
    for (const char* name : {"b", "B", "a", "\xC0"}) {
        TFile file;
        ASSERT_TRUE(file.Open(dir.Path + "sub/" + name, TOpenMode::Create));
    }
    // The order is by unsigned byte value: 0x42, 0x61, 0x62, 0xC0. Compared as signed char, 0xC0
    // would be negative and come first.
    const std::vector<std::string> expected = {"B", "a", "b", "\xC0"};
    EXPECT_EQ(ListDirectory(dir.Path + "sub"), expected) << "byte order, high bytes last";
    EXPECT_EQ(ListDirectory(dir.Path + "nothing"), TSystemError(ENOENT));

    // An existing target is refused, where a plain rename would replace it.
    EXPECT_EQ(LinkNoReplace(dir.Path + "sub/a", dir.Path + "sub/b"), TSystemError(EEXIST));
    EXPECT_TRUE(LinkNoReplace(dir.Path + "sub/a", dir.Path + "sub/c"));
    // A link adds a second name; the first one stays until it is deleted.
    EXPECT_TRUE(FileExists(dir.Path + "sub/a"));
    EXPECT_TRUE(SyncDirectory(dir.Path + "sub"));
    EXPECT_TRUE(DeleteFile(dir.Path + "sub/a"));
    EXPECT_FALSE(FileExists(dir.Path + "sub/a"));
    EXPECT_TRUE(FreeDiskBytes(dir.Path));
    EXPECT_EQ(FreeDiskBytes(dir.Path + "nothing"), TSystemError(ENOENT));
    // A failure becomes empty text, so one check covers both an error and an empty path.
    EXPECT_FALSE(ExecutablePath().ValueOr("").empty());
}

TEST(FileSystem, WithTrailingSlashEndsADirectoryTextOnce)
{
    // Adding a slash to an empty path would turn names relative to the current directory into
    // names under the root.
    const struct {
        const char* Name;
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"absolute", "/srv/qarn", "/srv/qarn/"},
        {"already ended", "/srv/qarn/", "/srv/qarn/"},
        {"relative", "Log", "Log/"},
        {"root", "/", "/"},
        {"empty stays empty, never the root", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithTrailingSlash(c.Path), c.Expected) << c.Name;
}
