#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "storage/BlockFile.h"
#include "storage/TableDirectory.h"

class TTableFile;

// What a Search callback asks for the record it was shown.
enum class TRecordAction : int32_t {
    Keep = 0,
    Rewrite = 1, // write the record again from the fields' current values
    Delete = 2,
    Insert = 3,  // what Insert presents; it ignores what the callback leaves there
};
const char* RecordActionName(TRecordAction Action);

// Passed to Search and Insert callbacks.
struct TRecordVisit {
    int32_t RecNo = 0; // the visited record's directory position; 0 in Insert
    TRecordAction Action = TRecordAction::Keep;
    bool Continue = false; // set to visit the next match, or to insert another record
};

using TRecordVisitor = std::function<void(TTableFile& Table, TRecordVisit& Context)>;

// One text field of a table.
class TTableField {
public:
    explicit TTableField(TTableFile& Owner) : Owner(Owner) {}
    TTableField(const TTableField&) = delete;
    TTableField& operator=(const TTableField&) = delete;

    TTableFile& Table() const { return Owner; }

    // The text of the last parsed record, or what a callback set.
    const std::string& Value() const { return Text; }
    void SetValue(std::string_view NewValue) { Text.assign(NewValue); }
    // Taken by a new record and when a stored record does not reach this field.
    const std::string& DefaultValue() const { return Default; }
    void SetDefaultValue(std::string_view NewValue) { Default.assign(NewValue); }

    const std::string& SearchValue() const { return Wanted; }
    uint32_t SearchSum() const { return WantedSum; }
    void SetSearchValue(std::string_view NewValue);

    bool Indexed() const { return IsIndexed; }
    // Raises CannotPerform while the table is open.
    void SetIndexed(bool Flag);
    bool Searched() const { return IsSearched; }
    // Raises CannotPerform when the field is not Indexed.
    void SetSearched(bool Flag);

    // Typed views of Value (storage/FieldText.h gives the texts).
    int32_t AsInteger() const;
    void SetAsInteger(int32_t Number);
    bool AsBoolean() const;
    void SetAsBoolean(bool Flag);
    TLocalTime AsDateTime() const;
    void SetAsDateTime(const TLocalTime& Moment);

private:
    TTableFile& Owner;
    std::string Text;
    std::string Default;
    std::string Wanted;
    uint32_t WantedSum = 0;
    bool IsIndexed = false;
    bool IsSearched = false;
};

// Records of text fields in one file with no header and no stored index: self-delimiting,
// self-checking records (storage/TableRecord.h) with zero bytes as free space. Open scans the
// file once into a directory of its areas with the key sums of every record; Search compares
// those sums and reads only the records whose sums match. Failures of the file raise
// EStorageError; Search and Insert turn them into false. Takes no lock; one thread at a time.
class TTableFile : public TBlockFile {
public:
    struct TLimits {
        int32_t GrowthStep = 1000;  // directory entries added when it is full
        int32_t ScanChunk = 65536;  // bytes read at a time by the scan
        int32_t FreeAreaLimit = 256; // largest free entry the scan makes
    };

    TTableFile() : TTableFile(TLimits{}) {}
    explicit TTableFile(const TLimits& Limits);
    ~TTableFile();

    int FieldCount() const { return static_cast<int>(Fields.size()); }
    // Adds fields up to Count; a lower count raises CannotPerform (fields are never removed).
    void SetFieldCount(int Count);
    // Field 1 to FieldCount; nullptr outside that range.
    TTableField* Field(int Index) const;
    int KeyCount() const { return Directory.KeyCount(); }

    // Raises CannotPerform when open; passes on the file's failures (the table then stays closed).
    void Open(const std::string& FileName, const std::string& MirrorName);
    // Raises CannotPerform when closed.
    void Close();
    bool Active() const { return IsOpen; }

    // Visits the valid records whose Searched fields equal their SearchValue (every valid record
    // when no field is Searched), in directory order, and carries out the callback's action.
    // False when the callback or its action raised, or the table is not open.
    bool Search(const TRecordVisitor& Callback);
    // Fills a new record through the callback and places it in the largest free or deleted
    // area, or at the end of the file; repeats while the callback sets Continue.
    bool Insert(const TRecordVisitor& Callback);

    // The directory, record numbers from 1.
    int32_t EntryCount() const { return Directory.Count(); }
    int32_t EntryCapacity() const { return Directory.Capacity(); }
    const TDirectoryEntry& Entry(int32_t RecNo) const { return Directory[RecNo]; }
    const uint32_t* KeySums(int32_t RecNo) const { return Directory.KeySums(RecNo); }

    // Reads the Length bytes at Offset and, when they are an intact record, sets the fields'
    // values from it. Never raises.
    bool ReadRecord(int32_t Offset, int32_t Length);
    // Stores the fields' current values in the entry's area, or at the end of the file when
    // they do not fit (the old area becomes free). False when a value holds a byte from 0x00
    // to 0x03 or the record would not fit 32-bit offsets (nothing is written), or when the old
    // area could not be erased.
    bool WriteRecord(int32_t RecNo);
    // Overwrites the entry's area with zero bytes; false instead of raising.
    bool EraseRecord(int32_t RecNo);
    // A Length of 0 reuses the largest free or deleted entry when there is one; otherwise a new
    // entry is appended. A record entry takes the key sums of the fields' current values.
    int32_t AddEntry(TEntryKind Kind, int32_t Offset, int32_t Length);
    // The free or deleted entry with the greatest Length above 0 (the first of equals); 0 if none.
    int32_t FindLargestFree() const;

private:
    class TScanSink;

    void Scan();
    // Checks an intact record's bytes and sets the fields' values from them.
    bool LoadRecord(std::string_view Bytes);
    void SetKeySums(int32_t RecNo);

    TLimits Limits;
    std::vector<std::unique_ptr<TTableField>> Fields;
    TTableDirectory Directory;
    bool IsOpen = false;
};
