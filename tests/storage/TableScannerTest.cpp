/*
 * Checks how the bytes of a table file are divided into records, damaged records and free areas,
 * and what the table's directory keeps of them. Some tests write a file, open it with TTableFile
 * and read the directory back; another feeds TTableScanner directly and logs its calls to the
 * sink. Expected results are written as kind, offset+length, so one string comparison covers the
 * order, place and size of the areas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/StorageTestFiles.h"
#include "storage/TableFile.h"
#include "storage/TableScanner.h"

namespace {

// Record numbers start at 1 and run up to and including EntryCount, so an empty table gives an
// empty string.
std::string Areas(const TTableFile& Table)
{
    std::ostringstream out;
    for (int32_t recNo = 1; recNo <= Table.EntryCount(); ++recNo) {
        const TDirectoryEntry& entry = Table.Entry(recNo);
        out << EntryKindName(entry.Kind) << ' ' << entry.Offset << '+' << entry.Length << ';';
    }
    return out.str();
}

// 64 bytes: 01 at 0, the padded payload at 1 to 54, the sum's digits at 55 to 62 and 02 at 63. The
// helpers below change only the digits.
const std::string Valid = HandRecord(NameValue("SnppPort", "444"), 64);

std::string WithLowercaseSum(std::string Record)
{
    // Covers the eight sum digits and stops before the closing 02. The result differs from the
    // input only if the sum has a letter among its digits.
    for (size_t i = Record.size() - 9; i < Record.size() - 1; ++i)
        Record[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(Record[i])));
    return Record;
}

std::string WithWrongSum(std::string Record)
{
    // The last sum digit becomes 0, or 1 if it was 0 already, so the record always changes.
    Record[Record.size() - 2] = Record[Record.size() - 2] == '0' ? '1' : '0';
    return Record;
}

struct TScanCase {
    const char* Name;
    std::string Bytes;
    const char* Expected;
};

} // namespace

TEST(TableScanner, AreasOfEveryShape)
{
    const std::string zeros600(600, '\0');
    // Bytes containing zeros are given with an explicit length, since a plain literal would end at
    // the first zero. A run of zeros is split at 256 bytes: 600 gives 256, 256 and 88.
    const TScanCase cases[] = {
        {"empty file", "", ""},
        {"600 zero bytes", zeros600, "free 0+256;free 256+256;free 512+88;"},
        {"256 zero bytes", std::string(256, '\0'), "free 0+256;"},
        {"257 zero bytes", std::string(257, '\0'), "free 0+256;free 256+1;"},
        {"one record", Valid, "record 0+64;"},
        {"bytes before a record belong to no area", "xyz" + Valid, "record 3+64;"},
        {"bytes between records", Valid + "\x02gap" + Valid, "record 0+64;record 68+64;"},
        {"lowercase sum", WithLowercaseSum(Valid), "damaged 0+64;"},
        {"wrong sum", WithWrongSum(Valid), "damaged 0+64;"},
        {"cut by 0x00", Valid.substr(0, 20) + std::string(3, '\0'), "damaged 0+20;free 20+3;"},
        {"cut by 0x01", Valid.substr(0, 20) + Valid, "damaged 0+20;record 20+64;"},
        {"too short", std::string("\x01" "abc\x02", 5), "damaged 0+5;"},
        {"unterminated tail is free", Valid + Valid.substr(0, 30), "record 0+64;free 64+30;"},
        {"0x02 and text inside a free run", std::string("\0\x02xy\0", 5) + Valid, "free 0+5;record 5+64;"},
        {"free then record", std::string(10, '\0') + Valid, "free 0+10;record 10+64;"},
        {"record then free tail", Valid + std::string(3, '\0'), "record 0+64;free 64+3;"},
    };
    TTempDir dir;
    for (const TScanCase& c : cases) {
        // Small chunks put records across chunk borders, so both ways of verifying are used.
        for (const int32_t chunk : {1, 7, 64, 65536}) {
            const std::string path = dir.Path + "scan.tbl";
            WriteBytes(path, c.Bytes);
            TTableFile::TLimits limits;
            // At 1 or 7 bytes a 64-byte record spans many chunks; at 65536 each of these files
            // fits in one.
            limits.ScanChunk = chunk;
            TTableFile table(limits);
            table.SetFieldCount(2);
            table.Field(1)->SetIndexed(true);
            table.Open(path, "");
            EXPECT_EQ(Areas(table), c.Expected) << c.Name << ", chunk " << chunk;
        }
    }
}

namespace {

// Writes what the scanner reports as text.
class TAreaLog : public TTableScanSink {
public:
    // Areas and closed records go into the same text, so their relative order is compared too. The
    // sink checks no sums, hence "closed" where a table would say "record" or "damaged".
    void AddArea(TEntryKind Kind, int32_t Offset, int32_t Length) override
    {
        Text << EntryKindName(Kind) << ' ' << Offset << '+' << Length << ';';
    }
    void RecordClosed(int32_t Offset, int32_t Length) override { Text << "closed " << Offset << '+' << Length << ';'; }
    std::ostringstream Text;
};

} // namespace

TEST(TableScanner, PiecesOfAnySizeGiveTheSameAreas)
{
    // Offsets: "ab" at 0, a record at 2, zeros at 66 to 365, a cut record at 366, a whole one at
    // 386 and an open tail at 450. The 300 zeros come out as 256 and 44.
    const std::string bytes = "ab" + Valid + std::string(300, '\0') + Valid.substr(0, 20) + Valid + "\x01tail";
    TAreaLog whole;
    TTableScanner one(whole, 256);
    one.Feed(bytes.data(), bytes.size());
    EXPECT_EQ(ScanStateName(one.State()), std::string("in record")) << "an unterminated tail";
    // Only Finish settles the open tail: with no 02 to close it, its 5 bytes are reported as free.
    one.Finish();
    EXPECT_EQ(ScanStateName(one.State()), std::string("outside"));
    EXPECT_EQ(whole.Text.str(), "closed 2+64;free 66+256;free 322+44;damaged 366+20;closed 386+64;free 450+5;");

    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        TAreaLog pieces;
        TTableScanner scanner(pieces, 256);
        for (size_t at = 0; at < bytes.size();) {
            // Pieces are 0 to 69 bytes long, so empty ones are fed as well; the seed lets a
            // failing split be repeated.
            const size_t n = std::min(bytes.size() - at, size_t(std::rand() % 70));
            scanner.Feed(bytes.data() + at, n);
            at += n;
        }
        scanner.Finish();
        EXPECT_EQ(pieces.Text.str(), whole.Text.str()) << "seed " << seed;
    }
}

TEST(TableScanner, RecordEntryCarriesKeySumsOfItsIndexedFields)
{
    TTempDir dir;
    WriteBytes(dir.Path + "k.tbl", Valid);
    TTableFile table;
    table.SetFieldCount(2);
    table.Field(1)->SetIndexed(true);
    table.Field(2)->SetIndexed(true);
    table.Open(dir.Path + "k.tbl", "");
    EXPECT_EQ(table.KeyCount(), 2);
    ASSERT_EQ(table.EntryCount(), 1);
    // Sums are indexed from 0 in the order of the indexed fields, though fields and records count
    // from 1. The literal also pins Sum32 itself, which comparing with a call to it could not.
    EXPECT_EQ(table.KeySums(1)[0], 0xCAF17AB5u) << "Sum32 of \"SnppPort\"";
    EXPECT_EQ(table.KeySums(1)[1], Sum32("444"));
}

TEST(TableScanner, DirectoryGrowsInSteps)
{
    TTempDir dir;
    WriteBytes(dir.Path + "g.tbl", std::string(1001, '\0'));
    TTableFile::TLimits limits;
    // With a limit of 1 each zero byte becomes an entry of its own. 1001 entries are one more than
    // 1000, and the capacity is then 2000.
    limits.FreeAreaLimit = 1;
    TTableFile table(limits);
    table.Open(dir.Path + "g.tbl", "");
    EXPECT_EQ(table.EntryCount(), 1001);
    EXPECT_EQ(table.EntryCapacity(), 2000);
}
