/*
 * Checks block reads and writes on real files in a temporary directory, with and without a mirror
 * copy. Each test opens a TBlockFile, works on it by offset and length, and then compares the raw
 * bytes on disk, the sizes and the error code kept for each copy. Failures that leave no usable
 * copy arrive as EStorageError, whose text is compared through FailureOf; a failure of one copy
 * out of two shows only in MainError or MirrorError.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/StorageTestFiles.h"
#include "text/Cp1251.h"
#include "storage/BlockFile.h"

// Lets GoogleTest print the name of a code when a comparison fails. It is found through the type
// of its argument, so it must stay outside the unnamed namespace below.
void PrintTo(TBlockFileError Code, std::ostream* Out) { *Out << BlockFileErrorName(Code); }

namespace {

// Runs Call and returns the text of the storage error it raised, as UTF-8; "" when none.
template <class F>
std::string FailureOf(F Call)
{
    // Only EStorageError is turned into text; any other exception leaves this function and fails
    // the calling test.
    try {
        Call();
    } catch (const EStorageError& error) {
        EXPECT_EQ(Cp1251ToUtf8(error.what()), error.Utf8Text()) << "what() is the Windows-1251 form";
        return error.Utf8Text();
    }
    return "";
}

} // namespace

// The first text is compared as raw bytes, one per Cyrillic letter, and the others through their
// UTF-8 form, where a Cyrillic letter takes two.
TEST(BlockFile, RussianTextsAreWindows1251)
{
    EXPECT_EQ(StorageFailureText(TStorageFailure::CannotOpen), "\xcd\xe5\xe2\xee\xe7\xec\xee\xe6\xed\xee \xee\xf2\xea\xf0\xfb\xf2\xfc \xf4\xe0\xe9\xeb\xfb");
    EXPECT_EQ(EStorageError(TStorageFailure::CannotPerform).Utf8Text(), "Невозможно выполнить операцию");
    EXPECT_EQ(EStorageError(TStorageFailure::CannotRead).Utf8Text(), "Невозможно считать блок");
    EXPECT_EQ(EStorageError(TStorageFailure::CannotWrite).Utf8Text(), "Невозможно записать блок");
}

TEST(BlockFile, CreatesReadsAndAppends)
{
    TTempDir dir;
    const std::string path = dir.Path + "t.dat";
    TBlockFile file;
    // An empty second path means there is no mirror.
    file.Open(path, "");
    EXPECT_TRUE(file.Active());
    EXPECT_FALSE(file.HasMirror());
    EXPECT_EQ(file.FileSize(), 0);
    char buffer[16] = {};
    EXPECT_EQ(file.ReadBlock(0, 4, buffer), 0) << "an empty file reads 0 bytes";

    EXPECT_EQ(file.WriteBlock(0, 6, "abcdef"), 6);
    EXPECT_EQ(file.FileSize(), 6) << "a write at the end appends";
    // Replaces the bytes at offsets 2 and 3, turning "abcdef" into "abXYef".
    file.WriteBlock(2, 2, "XY");
    EXPECT_EQ(file.FileSize(), 6) << "a write inside leaves the size";
    // Ten bytes are asked for at offset 4 of a 6-byte file, so 6 - 4 = 2 are delivered. Callers
    // must use the returned count, not the length they asked for.
    EXPECT_EQ(file.ReadBlock(4, 10, buffer), 2) << "a read past the end gives what exists";
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(file.ReadBlock(6, 4, buffer), 0);
    // An offset far beyond the end gives 0 like one exactly at the end; neither raises an error.
    EXPECT_EQ(file.ReadBlock(60, 4, buffer), 0);
    file.Close();
    EXPECT_EQ(ReadBytes(path), "abXYef");

    file.Open(path, "");
    EXPECT_EQ(file.FileSize(), 6) << "an existing file is opened, not truncated";
}

// Reading, writing and closing without an open file raise the same error, so a second Close is not
// silently accepted.
TEST(BlockFile, ClosedObjectRefusesEveryOperation)
{
    TBlockFile file;
    char byte = 0;
    const std::string refused = "Невозможно выполнить операцию";
    EXPECT_EQ(FailureOf([&] { file.ReadBlock(0, 1, &byte); }), refused);
    EXPECT_EQ(FailureOf([&] { file.WriteBlock(0, 1, &byte); }), refused);
    EXPECT_EQ(FailureOf([&] { file.Close(); }), refused);
}

// The two codes tell the causes apart: CreateFailed when the path does not exist and cannot be
// made, OpenFailed when something is there that cannot be opened as a file. The same object may
// try Open again after a failure.
TEST(BlockFile, OpenFailsWithoutMirror)
{
    TTempDir dir;
    TBlockFile file;
    EXPECT_EQ(FailureOf([&] { file.Open(dir.Path + "no/such/dir", ""); }), "Невозможно открыть файлы");
    EXPECT_FALSE(file.Active());
    EXPECT_EQ(file.MainError(), TBlockFileError::CreateFailed);
    EXPECT_EQ(FailureOf([&] { file.Open(dir.Path, ""); }), "Невозможно открыть файлы") << "a directory";
    EXPECT_EQ(file.MainError(), TBlockFileError::OpenFailed);
}

// The copies start with 5 and 10 bytes, and the size reported is 10. Appending at offset 10
// therefore leaves a gap at offsets 5 to 9 of the main file, which the system fills with zeros,
// and both copies end up 12 bytes long.
TEST(BlockFile, MirrorSizesDifferTheLargerCounts)
{
    TTempDir dir;
    WriteBytes(dir.Path + "main", "12345");
    WriteBytes(dir.Path + "mirror", "1234567890");
    TBlockFile file;
    file.Open(dir.Path + "main", dir.Path + "mirror");
    EXPECT_TRUE(file.HasMirror());
    EXPECT_EQ(file.FileSize(), 10);
    file.WriteBlock(file.FileSize(), 2, "AB");
    file.Close();
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end.
    EXPECT_EQ(ReadBytes(dir.Path + "main"), std::string("12345\0\0\0\0\0AB", 12)) << "nothing is copied between copies";
    EXPECT_EQ(ReadBytes(dir.Path + "mirror"), "1234567890AB");
}

// As root permissions never fail, so a copy fails by having a directory where its file should be.
TEST(BlockFile, MirrorWithOneFailingCopy)
{
    TTempDir dir;
    const std::string good = dir.Path + "good";
    const std::string bad = dir.Path + "bad";
    ASSERT_EQ(mkdir(bad.c_str(), 0755), 0);
    WriteBytes(good, "hello");
    char buffer[8] = {};

    {
        // This block brings the good file to 8 bytes, and the next block relies on that content.
        SCOPED_TRACE("failing mirror");
        TBlockFile file;
        file.Open(good, bad);
        EXPECT_TRUE(file.Active());
        EXPECT_EQ(file.MainError(), TBlockFileError::None);
        EXPECT_EQ(file.MirrorError(), TBlockFileError::OpenFailed);
        EXPECT_EQ(file.WriteBlock(5, 3, "!!!"), 3);
        // The code now describes the latest failure, having replaced the OpenFailed from opening.
        // The write still reports 3 bytes because the main file took them.
        EXPECT_EQ(file.MirrorError(), TBlockFileError::WriteFailed) << "the mirror keeps being written and failing";
        EXPECT_EQ(file.ReadBlock(0, 8, buffer), 8);
        EXPECT_EQ(std::string(buffer, 8), "hello!!!");
    }
    {
        SCOPED_TRACE("failing main file");
        TBlockFile file;
        file.Open(bad, good);
        EXPECT_TRUE(file.Active()) << "one copy that opens is enough";
        EXPECT_EQ(file.MainError(), TBlockFileError::OpenFailed);
        EXPECT_EQ(file.FileSize(), 8);
        // The main copy is tried first and its failure recorded, then the mirror delivers the
        // data, so the caller gets a full read.
        EXPECT_EQ(file.ReadBlock(0, 8, buffer), 8) << "served from the mirror";
        EXPECT_EQ(file.MainError(), TBlockFileError::ReadFailed);
        EXPECT_EQ(file.MirrorError(), TBlockFileError::None);
        EXPECT_EQ(std::string(buffer, 8), "hello!!!");
        file.WriteBlock(0, 1, "J");
        EXPECT_EQ(file.MainError(), TBlockFileError::WriteFailed);
    }
    EXPECT_EQ(ReadBytes(good), "Jello!!!");
    {
        SCOPED_TRACE("both failing");
        TBlockFile file;
        // One path is a directory and the other lies in a folder that does not exist, so no copy
        // opens and Open raises instead of only recording codes.
        EXPECT_EQ(FailureOf([&] { file.Open(bad, dir.Path + "missing/mirror"); }), "Невозможно открыть файлы");
        EXPECT_FALSE(file.Active());
    }
}

// For such a link a plain open reports that nothing exists, while an exclusive create reports that
// the name is taken. Code that switched between the two until one succeeded would not end.
TEST(BlockFile, DanglingLinkFailsInsteadOfLooping)
{
    TTempDir dir;
    const std::string link = dir.Path + "link";
    // Creating a link does not require its target. The target's folder is missing too, so the file
    // cannot be created through the link either.
    ASSERT_EQ(symlink((dir.Path + "nowhere/target").c_str(), link.c_str()), 0);
    TBlockFile file;
    EXPECT_EQ(FailureOf([&] { file.Open(link, ""); }), "Невозможно открыть файлы");
    EXPECT_EQ(file.MainError(), TBlockFileError::CreateFailed);
}
