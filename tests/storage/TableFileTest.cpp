/*
 * Checks the record file beneath the settings: how records are laid out, found, rewritten, deleted
 * and inserted, and what happens to damaged bytes. The fixture's helpers go through Search and
 * Insert, whose callbacks read or fill the fields and choose an action for the current record.
 * Tests then compare the raw file with records built by hand and often reopen the table, because
 * the directory in memory and the one rebuilt from the file can differ, as with Deleted and Free
 * entries. Fields must be set up before the table is opened.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/StorageTestFiles.h"
#include "storage/TableFile.h"

// Both overloads let GoogleTest print names for these enums, and they must stay outside the
// unnamed namespace to be found.
void PrintTo(TRecordAction Action, std::ostream* Out) { *Out << RecordActionName(Action); }
void PrintTo(TEntryKind Kind, std::ostream* Out) { *Out << EntryKindName(Kind); }

namespace {

// A name/value table like the settings file: field 1 Indexed and Searched.
class TableFile : public ::testing::Test {
protected:
    // Only sets the path, so that a test can write its own file contents before it calls Open.
    void SetUp() override { Path = Dir.Path + "t.tbl"; }

    void Open(TTableFile::TLimits Limits = {})
    {
        // Replaces any earlier table, which makes a second Open read the file afresh. The flags
        // follow in a fixed order: Searched needs Indexed, and Indexed cannot change once the
        // table is open.
        Table.emplace(Limits);
        Table->SetFieldCount(2);
        Table->Field(1)->SetIndexed(true);
        Table->Field(1)->SetSearched(true);
        Table->Open(Path, "");
    }

    std::optional<std::string> Find(const std::string& Name)
    {
        std::optional<std::string> value;
        Table->Field(1)->SetSearchValue(Name);
        // Search returns true even when no record matches, so a missing name shows as an empty
        // optional and not as a failure. The callback leaves Continue alone, which ends the search
        // at the first match.
        EXPECT_TRUE(Table->Search([&](TTableFile& t, TRecordVisit&) { value = t.Field(2)->Value(); }));
        return value;
    }

    // The record number a Search visits for Name; 0 when none.
    int32_t RecNoOf(const std::string& Name)
    {
        int32_t recNo = 0;
        Table->Field(1)->SetSearchValue(Name);
        Table->Search([&](TTableFile&, TRecordVisit& c) { recNo = c.RecNo; });
        return recNo;
    }

    // Rewrites Name's record or inserts one; returns whether a record was found.
    bool Put(const std::string& Name, const std::string& Value)
    {
        // Shared by both paths. An insert starts with the action Insert, and setting Rewrite there
        // stores the record just the same.
        const auto fill = [&](TTableFile& t, TRecordVisit& c) {
            t.Field(1)->SetValue(Name);
            t.Field(2)->SetValue(Value);
            c.Action = TRecordAction::Rewrite;
        };
        bool found = false;
        Table->Field(1)->SetSearchValue(Name);
        EXPECT_TRUE(Table->Search([&](TTableFile& t, TRecordVisit& c) {
            fill(t, c);
            found = true;
        }));
        // Inserting only after a search without a match keeps each name in the table once.
        if (!found) {
            EXPECT_TRUE(Table->Insert(fill));
        }
        return found;
    }

    void Remove(const std::string& Name)
    {
        Table->Field(1)->SetSearchValue(Name);
        // For a name that is not stored the callback does not run, and nothing is changed.
        EXPECT_TRUE(Table->Search([](TTableFile&, TRecordVisit& c) { c.Action = TRecordAction::Delete; }));
    }

    int32_t FindLargestFreeLength() const
    {
        const int32_t recNo = Table->FindLargestFree();
        // Record numbers start at 1 and 0 means no free area, so Entry must not be asked for it.
        return recNo == 0 ? 0 : Table->Entry(recNo).Length;
    }

    // Declared before Table, so on destruction the table goes first and the directory is removed
    // afterwards.
    TTempDir Dir;
    std::string Path;
    std::optional<TTableFile> Table;
};

// Written out with fixed digits for the sum, so unlike HandRecord it does not depend on Sum32
// being right.
const std::string SnppPortRecord = std::string("\x01SnppPort\x03" "444\x03", 14) + std::string(41, ' ') + "22197E07\x02";

} // namespace

TEST_F(TableFile, SnppPortRecordIsExactly64Bytes)
{
    ASSERT_EQ(SnppPortRecord.size(), 64u);
    Open();
    EXPECT_FALSE(Put("SnppPort", "444"));
    EXPECT_EQ(Table->Entry(1).Offset, 0) << "the first insert into an empty file goes to offset 0";
    EXPECT_EQ(ReadBytes(Path), SnppPortRecord);
    EXPECT_EQ(Table->FileSize(), 64);
}

TEST_F(TableFile, RecordSizesRoundUpTo64)
{
    struct TCase {
        size_t PayloadLength; // name, value and both 0x03
        size_t Size;
    };
    // The size is the payload plus 10 bytes of framing, rounded up to a multiple of 64: 54 + 10 =
    // 64 just fits, 55 + 10 = 65 takes 128, and 119 + 10 = 129 takes 192.
    const TCase cases[] = {{3, 64}, {54, 64}, {55, 128}, {118, 128}, {119, 192}};
    for (const TCase& c : cases) {
        WriteBytes(Path, "");
        Open();
        // The name and the two 03 bytes take 3 of the payload, so the first case stores an empty
        // value.
        const std::string value(c.PayloadLength - 3, 'v');
        Put("N", value);
        const std::string bytes = ReadBytes(Path);
        EXPECT_EQ(bytes, HandRecord(NameValue("N", value), c.Size)) << "payload " << c.PayloadLength;
        Table.reset();
        Open();
        EXPECT_EQ(Find("N"), value) << "payload " << c.PayloadLength << " reads back";
    }
}

TEST_F(TableFile, RewriteInPlaceWhenItFitsElseMoveToTheEnd)
{
    Open();
    Put("A", "1");
    Put("B", "2");
    const std::string b = ReadBytes(Path).substr(64);
    // The payload is 1 + 1 + 50 + 1 = 53 bytes, and with framing 63, so the old 64-byte area still
    // holds it.
    EXPECT_TRUE(Put("A", std::string(54 - 4, 'x'))) << "still 64 bytes";
    EXPECT_EQ(Table->Entry(RecNoOf("A")).Offset, 0);
    EXPECT_EQ(ReadBytes(Path).size(), 128u);

    // Now 63 + 10 = 73 bytes are needed. The record moves to offset 128, the end of the file, and
    // its old area is zeroed and becomes free.
    EXPECT_TRUE(Put("A", std::string(60, 'y'))) << "needs 128 bytes";
    const int32_t a = RecNoOf("A");
    EXPECT_EQ(Table->Entry(a).Offset, 128);
    EXPECT_EQ(Table->Entry(a).Length, 128);
    const std::string bytes = ReadBytes(Path);
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes.substr(0, 64), std::string(64, '\0')) << "old area zeroed";
    EXPECT_EQ(bytes.substr(64, 64), b) << "the neighbour is untouched";
    EXPECT_EQ(FindLargestFreeLength(), 64);

    EXPECT_TRUE(Put("A", "z")) << "a shorter value keeps the size";
    EXPECT_EQ(Table->Entry(a).Length, 128);
    // The padding counts towards the sum, so the same value has different digits in a 64-byte and
    // a 128-byte record.
    EXPECT_EQ(ReadBytes(Path).substr(128), HandRecord(NameValue("A", "z"), 128));

    Table.reset();
    Open();
    EXPECT_EQ(Find("A"), "z");
    EXPECT_EQ(Find("B"), "2");
    EXPECT_EQ(Table->Entry(1).Kind, TEntryKind::Free);
}

TEST_F(TableFile, InsertFillsTheLargestFreeOrDeletedAreaWhole)
{
    // A 128-byte record, then 256 zero bytes (one free entry), then a 64-byte record.
    WriteBytes(Path, HandRecord(NameValue("Big", std::string(60, 'b')), 128) + std::string(256, '\0') +
                         HandRecord(NameValue("Tail", "t"), 64));
    // Big takes offsets 0 to 127, the zeros 128 to 383 and Tail 384 to 447, so the file is 448
    // bytes long.
    Open();
    Remove("Big");
    EXPECT_EQ(Table->Entry(1).Kind, TEntryKind::Deleted);
    EXPECT_EQ(ReadBytes(Path).substr(0, 128), std::string(128, '\0'));

    Put("New", "n");
    const int32_t recNo = RecNoOf("New");
    EXPECT_EQ(Table->Entry(recNo).Offset, 128) << "the 256-byte free area beats the 128-byte deleted one";
    EXPECT_EQ(Table->Entry(recNo).Length, 256);
    // The record is padded to fill the whole area, leaving no unused remainder behind it.
    EXPECT_EQ(ReadBytes(Path).substr(128, 256), HandRecord(NameValue("New", "n"), 256));

    Put("Next", "m");
    EXPECT_EQ(Table->Entry(RecNoOf("Next")).Offset, 0) << "then the deleted area";
    EXPECT_EQ(ReadBytes(Path).size(), 448u) << "the file did not grow";

    Put("Third", "x");
    EXPECT_EQ(Table->Entry(RecNoOf("Third")).Offset, 448) << "nothing free left: appended";
}

TEST_F(TableFile, ReusedAreaTooSmallBecomesFreeAgain)
{
    // The only free area has 100 bytes, but the payload of 206 plus 10 needs 216, rounded up to
    // 256. The record is appended at offset 100 and the area that was tried has to be given back.
    WriteBytes(Path, std::string(100, '\0'));
    Open();
    const std::string value(200, 'v');
    Put("Long", value);
    const int32_t recNo = RecNoOf("Long");
    EXPECT_EQ(Table->Entry(recNo).Offset, 100);
    EXPECT_EQ(Table->Entry(recNo).Length, 256);
    EXPECT_EQ(FindLargestFreeLength(), 100) << "the first area is free again";
    Table.reset();
    Open();
    EXPECT_EQ(Find("Long"), value);
}

// Deleting overwrites the record with zeros, and that is all the file remembers: after reopening,
// the same 64 bytes are found as an ordinary free entry.
TEST_F(TableFile, DeletionZeroesAndReopenSeesFreeSpace)
{
    Open();
    Put("A", "1");
    Put("B", "2");
    Remove("A");
    EXPECT_FALSE(Find("A"));
    EXPECT_EQ(ReadBytes(Path).substr(0, 64), std::string(64, '\0'));
    Table.reset();
    Open();
    EXPECT_FALSE(Find("A"));
    EXPECT_EQ(Find("B"), "2");
    EXPECT_EQ(Table->Entry(1).Kind, TEntryKind::Free);
    EXPECT_EQ(Table->Entry(1).Length, 64);
}

TEST_F(TableFile, EqualKeySumsDifferentTextsMatchOnlyTheEqualText)
{
    // The rest of the test means something only if these two names really have the same sum.
    ASSERT_EQ(Sum32("Key184754"), Sum32("Key184788"));
    Open();
    Put("Key184754", "first");
    Put("Key184788", "second");
    // The directory keeps sums of the indexed fields, so the two records look alike there and only
    // the text read from the file separates them.
    EXPECT_EQ(Table->KeySums(1)[0], Table->KeySums(2)[0]);
    EXPECT_EQ(Find("Key184754"), "first");
    EXPECT_EQ(Find("Key184788"), "second");
    EXPECT_EQ(RecNoOf("Key184788"), 2) << "the first record was read and refused on its text";
}

// WriteRecord must check the fields before it touches the file or the directory; otherwise a
// refused value could damage the old record or make it impossible to find.
TEST_F(TableFile, ValueWithFramingByteIsRefusedAndOldValueKept)
{
    Open();
    Put("A", "old");
    const std::string before = ReadBytes(Path);
    for (const char bad : {'\x00', '\x01', '\x02', '\x03'}) {
        // Starts as true so that a callback that does not run also fails the check below.
        bool written = true;
        Table->Field(1)->SetSearchValue("A");
        Table->Search([&](TTableFile& t, TRecordVisit& c) {
            t.Field(2)->SetValue(std::string("x") + bad + "y");
            written = t.WriteRecord(c.RecNo);
        });
        EXPECT_FALSE(written) << "byte " << int(bad);
        EXPECT_EQ(ReadBytes(Path), before) << "byte " << int(bad);
        EXPECT_EQ(Find("A"), "old") << "the directory still finds the stored record, byte " << int(bad);
    }
    Table.reset();
    Open();
    EXPECT_EQ(Find("A"), "old");
}

TEST_F(TableFile, RecordsWithFewerOrMoreFieldsThanTheTable)
{
    // The first record has one field, the second has no 03 at all, and the third has three fields
    // for a table set up with two.
    WriteBytes(Path, HandRecord("Short\x03", 64) + HandRecord("NoFields", 64) + HandRecord(NameValue("Long", "v") + "extra\x03", 64));
    // Set up by hand because the default value of field 2 has to be in place before the file is
    // opened.
    Table.emplace();
    Table->SetFieldCount(2);
    Table->Field(1)->SetIndexed(true);
    Table->Field(1)->SetSearched(true);
    Table->Field(2)->SetDefaultValue("dflt");
    Table->Open(Path, "");
    EXPECT_EQ(Find("Short"), "dflt") << "a field the record does not reach takes its default";
    EXPECT_EQ(Table->FieldCount(), 3) << "a record with more fields adds fields";
    EXPECT_EQ(Find("Long"), "v");
    EXPECT_EQ(Table->Field(3)->Value(), "extra");
    Table->Field(1)->SetSearched(false);
    int records = 0;
    EXPECT_TRUE(Table->Search([&](TTableFile&, TRecordVisit& c) {
        ++records;
        // Without this the search would stop after the first record.
        c.Continue = true;
    }));
    EXPECT_EQ(records, 3) << "no Searched field: every valid record, the text without 0x03 included";
}

// Bytes that form no valid record may be someone's data, so they must not be reused as free space
// however often the table is written and reopened.
TEST_F(TableFile, DamagedAndOutsideBytesSurviveManyWrites)
{
    std::string lower = HandRecord(NameValue("Lower", "1"), 64);
    // Offsets 55 to 62 hold the eight digits of the sum, after the 01 and 54 bytes of padded
    // payload. Lower-case digits make the record invalid.
    for (size_t i = 55; i < 63; ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    ASSERT_NE(lower, HandRecord(NameValue("Lower", "1"), 64)) << "the sum has letters to lower";
    std::string wrong = HandRecord(NameValue("Wrong", "1"), 64);
    wrong[60] = wrong[60] == 'A' ? 'B' : 'A';
    // Cut to 30 bytes, this record runs into the 01 of the next one, while the other cut record
    // runs into zeros. The valid record after the first must still be found.
    const std::string cutByOne = HandRecord(NameValue("CutOne", "1"), 64).substr(0, 30);
    const std::string cutByZero = HandRecord(NameValue("CutZero", "1"), 64).substr(0, 30);
    const std::string outside = "outside bytes";
    const std::string file = lower + std::string(64, '\0') + wrong + outside + cutByOne + HandRecord(NameValue("Ok", "1"), 64) +
                             cutByZero + std::string(64, '\0');
    WriteBytes(Path, file);
    // Where the kept bytes lie: everything but the zero runs and the valid record.
    const std::pair<size_t, std::string> kept[] = {
        {0, lower}, {128, wrong}, {192, outside}, {192 + outside.size(), cutByOne},
        {192 + outside.size() + 30 + 64, cutByZero}};

    // Each round reopens the file and uses values one byte longer than the round before, so areas
    // are filled, outgrown and freed in changing ways.
    for (int round = 0; round < 3; ++round) {
        Open();
        for (const char* name : {"Lower", "Wrong", "CutOne", "CutZero"})
            EXPECT_FALSE(Find(name)) << name << " is damaged";
        for (int i = 0; i < 20; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "K%d", i);
            Put(name, std::string(static_cast<size_t>(i * 7 + round), 'v'));
            // Every third step removes a name already written, for example K3 at step 6, which
            // opens gaps between the records.
            std::snprintf(name, sizeof name, "K%d", i / 2);
            if (i % 3 == 0)
                Remove(name);
        }
        // The payload of 104 bytes plus 10 needs 128, so in the first round this record leaves its
        // 64 bytes between the two damaged pieces.
        Put("Ok", std::string(100, 'o'));
        Table.reset();
        const std::string now = ReadBytes(Path);
        for (const auto& [offset, bytes] : kept)
            EXPECT_EQ(now.substr(offset, bytes.size()), bytes) << "round " << round << ", bytes at " << offset;
    }
    Open();
    EXPECT_EQ(Find("Ok"), std::string(100, 'o'));
}

// A null callback is not an error and inserts nothing. After Close, Insert and Search report false
// instead of raising, unlike a second Close.
TEST_F(TableFile, InsertWithoutCallbackOrAfterClose)
{
    Open();
    EXPECT_TRUE(Table->Insert(nullptr));
    EXPECT_EQ(ReadBytes(Path), "") << "no callback, no record";
    Table->Close();
    EXPECT_FALSE(Table->Insert([](TTableFile&, TRecordVisit&) {})) << "a closed table inserts nothing";
    EXPECT_FALSE(Table->Search([](TTableFile&, TRecordVisit&) {}));
    EXPECT_EQ(ReadBytes(Path), "");
}

TEST_F(TableFile, InsertRepeatsWhileContinueAndCallbackFailureIsFalse)
{
    Open();
    int calls = 0;
    EXPECT_TRUE(Table->Insert([&](TTableFile& t, TRecordVisit& c) {
        EXPECT_EQ(c.Action, TRecordAction::Insert);
        EXPECT_EQ(c.RecNo, 0);
        t.Field(1)->SetValue("R" + std::to_string(++calls));
        // Calls 1 and 2 ask for another record and call 3 does not, so three records of 64 bytes
        // make 192.
        c.Continue = calls < 3;
    }));
    EXPECT_EQ(ReadBytes(Path).size(), 192u);
    // An exception from the callback does not reach the caller; it becomes a false result, and the
    // unfinished record is not stored.
    EXPECT_FALSE(Table->Insert([](TTableFile&, TRecordVisit&) { throw std::runtime_error("callback"); }));
    Table->Field(1)->SetSearchValue("R2");
    EXPECT_FALSE(Table->Search([](TTableFile&, TRecordVisit&) { throw std::runtime_error("callback"); }));
    EXPECT_EQ(ReadBytes(Path).size(), 192u);
}

// Fields are numbered from 1, and numbers outside the range give a null pointer. Misuse raises an
// error: opening twice, closing a closed table, or changing Indexed or the number of fields while
// the table is open.
TEST(TableFileState, FlagsAndOpenCloseRules)
{
    TTempDir dir;
    TTableFile table;
    table.SetFieldCount(2);
    EXPECT_EQ(table.Field(0), nullptr);
    EXPECT_EQ(table.Field(3), nullptr);
    EXPECT_THROW(table.Field(2)->SetSearched(true), EStorageError) << "Searched needs Indexed";
    EXPECT_THROW(table.Close(), EStorageError) << "closed";
    table.Field(1)->SetIndexed(true);
    table.Open(dir.Path + "s.tbl", "");
    EXPECT_THROW(table.Open(dir.Path + "s.tbl", ""), EStorageError) << "already open";
    EXPECT_THROW(table.Field(2)->SetIndexed(true), EStorageError) << "Indexed is fixed while open";
    EXPECT_THROW(table.SetFieldCount(1), EStorageError);
    table.Close();
    EXPECT_FALSE(table.Active());
}

// A field holds only text, and the typed setters and getters convert to and from it, so this works
// on a table that has not been opened.
TEST(TableFileState, TypedViews)
{
    TTableFile table;
    table.SetFieldCount(1);
    TTableField& field = *table.Field(1);
    field.SetAsInteger(-12);
    EXPECT_EQ(field.Value(), "-12");
    EXPECT_EQ(field.AsInteger(), -12);
    field.SetAsBoolean(true);
    EXPECT_EQ(field.Value(), "T");
    field.SetValue("t");
    EXPECT_TRUE(field.AsBoolean());
    field.SetAsDateTime({2025, 12, 31, 23, 59, 58, 0});
    EXPECT_EQ(field.Value(), "31.12.2025 23:59:58");
    EXPECT_EQ(field.AsDateTime().Second, 58);
    field.SetSearchValue("SnppPort");
    // Setting the search text also gives its sum, the value a search compares with the directory
    // before it reads any record.
    EXPECT_EQ(field.SearchSum(), 0xCAF17AB5u);
}
