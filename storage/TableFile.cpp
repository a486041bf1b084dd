/*
 * Keeps text records in a block file and finds them through an in-memory directory. Open counts
 * the Indexed fields, then Scan feeds the file to a TTableScanner, whose sink verifies closed
 * records and adds entries. The fields double as the working record: LoadRecord fills them,
 * callbacks read and change them, and SetKeySums and WriteRecord use whatever they hold at that
 * moment. Search filters by key sums before it reads the file; Insert claims an entry through
 * AddEntry and then writes into it.
 */
#include "storage/TableFile.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "storage/FieldText.h"
#include "storage/Sum32.h"
#include "storage/TableRecord.h"
#include "storage/TableScanner.h"

const char* RecordActionName(TRecordAction Action)
{
    switch (Action) {
    case TRecordAction::Keep:
        return "keep";
    case TRecordAction::Rewrite:
        return "rewrite";
    case TRecordAction::Delete:
        return "delete";
    case TRecordAction::Insert:
        return "insert";
    }
    return "?";
}

// ---- TTableField ----

void TTableField::SetSearchValue(std::string_view NewValue)
{
    // The sum is refreshed together with the text, since Search compares it with the directory's
    // sums before it looks at any text.
    Wanted.assign(NewValue);
    WantedSum = Sum32(Wanted);
}

void TTableField::SetIndexed(bool Flag)
{
    // Open fixes the number of sums per entry and SetKeySums stores them in field order, so
    // changing the flag on an open table would shift the positions Search looks at.
    if (Owner.Active())
        throw EStorageError(TStorageFailure::CannotPerform);
    IsIndexed = Flag;
}

void TTableField::SetSearched(bool Flag)
{
    // Clearing the flag on a field that is not Indexed raises as well, because Flag is not looked
    // at first.
    if (!IsIndexed)
        throw EStorageError(TStorageFailure::CannotPerform);
    IsSearched = Flag;
}

int32_t TTableField::AsInteger() const { return IntegerFromText(Text); }
void TTableField::SetAsInteger(int32_t Number) { Text = IntegerToText(Number); }
bool TTableField::AsBoolean() const { return BooleanFromText(Text); }
void TTableField::SetAsBoolean(bool Flag) { Text = BooleanToText(Flag); }
TLocalTime TTableField::AsDateTime() const { return DateTimeFromText(Text); }
void TTableField::SetAsDateTime(const TLocalTime& Moment) { Text = DateTimeToText(Moment); }

// ---- the scan ----

// Turns the scanner's areas into directory entries. A record that lies wholly inside the chunk
// in memory is verified from there; one that began in an earlier chunk is read again.
class TTableFile::TScanSink : public TTableScanSink {
public:
    explicit TScanSink(TTableFile& Owner) : Table(Owner) {}

    void SetChunk(int32_t Offset, const char* Bytes)
    {
        ChunkOffset = Offset;
        Chunk = Bytes;
    }

    void AddArea(TEntryKind Kind, int32_t Offset, int32_t Length) override { Table.AddEntry(Kind, Offset, Length); }

    void RecordClosed(int32_t Offset, int32_t Length) override
    {
        // The closing byte is in the current chunk, so a record that starts at or after
        // ChunkOffset is complete in memory. Either path loads the fields, and AddEntry must
        // follow at once because it takes the key sums from them.
        const bool intact = Offset >= ChunkOffset
                                ? Table.LoadRecord(std::string_view(Chunk + (Offset - ChunkOffset), static_cast<size_t>(Length)))
                                : Table.ReadRecord(Offset, Length);
        Table.AddEntry(intact ? TEntryKind::Record : TEntryKind::Damaged, Offset, Length);
    }

private:
    TTableFile& Table;
    int32_t ChunkOffset = 0;
    const char* Chunk = nullptr;
};

void TTableFile::Scan()
{
    std::vector<char> chunk(static_cast<size_t>(Limits.ScanChunk));
    TScanSink sink(*this);
    TTableScanner scanner(sink, Limits.FreeAreaLimit);
    int32_t offset = 0;
    for (;;) {
        // The cap keeps offset + wanted within int32_t. With 65536-byte chunks, the read at offset
        // 2147418112 is cut to 65535 bytes, and that short read also ends the loop below.
        const int32_t wanted = std::min(Limits.ScanChunk, std::numeric_limits<int32_t>::max() - offset);
        const int32_t got = wanted > 0 ? ReadBlock(offset, wanted, chunk.data()) : 0;
        // The sink needs the new chunk before Feed runs, because RecordClosed is called from
        // inside Feed and reads from it.
        sink.SetChunk(offset, chunk.data());
        scanner.Feed(chunk.data(), static_cast<size_t>(got));
        if (got < Limits.ScanChunk)
            break;
        offset += got;
    }
    scanner.Finish();
}

// ---- TTableFile ----

TTableFile::TTableFile(const TLimits& Limits) : Limits(Limits), Directory(Limits.GrowthStep) {}

TTableFile::~TTableFile()
{
    if (IsOpen) {
        // A destructor must not let an exception out, or the program terminates, so a storage
        // failure while closing is dropped here.
        try {
            Close();
        } catch (const EStorageError&) {
        }
    }
}

void TTableFile::SetFieldCount(int Count)
{
    if (Count < FieldCount())
        throw EStorageError(TStorageFailure::CannotPerform);
    // Fields are held by pointer, so those handed out by Field stay valid when the list grows,
    // even when LoadRecord grows it in the middle of a Search.
    while (FieldCount() < Count)
        Fields.push_back(std::make_unique<TTableField>(*this));
}

TTableField* TTableFile::Field(int Index) const
{
    return Index >= 1 && Index <= FieldCount() ? Fields[static_cast<size_t>(Index - 1)].get() : nullptr;
}

void TTableFile::Open(const std::string& FileName, const std::string& MirrorName)
{
    if (IsOpen)
        throw EStorageError(TStorageFailure::CannotPerform);
    TBlockFile::Open(FileName, MirrorName);
    // The key count has to be known before Scan, since it sets the room for sums in the
    // directory's blocks. Fields that the scan itself adds start out not Indexed and leave the
    // count unchanged.
    int keys = 0;
    for (const auto& field : Fields)
        keys += field->Indexed() ? 1 : 0;
    Directory.Reset(keys);
    Scan();
    IsOpen = true;
}

void TTableFile::Close()
{
    if (!IsOpen)
        throw EStorageError(TStorageFailure::CannotPerform);
    // The flag is cleared first, so the table counts as closed even if closing the file raises.
    IsOpen = false;
    Directory.Reset(0);
    TBlockFile::Close();
}

bool TTableFile::LoadRecord(std::string_view Bytes)
{
    // A record that fails the check leaves the fields untouched.
    if (!RecordIntact(Bytes))
        return false;
    std::string_view payload = RecordPayload(Bytes);
    int field = 0;
    // Cuts the payload at each FieldEnd; what follows the last one is padding and is dropped.
    // "SnppPort" 03 "444" 03 and spaces gives field 1 = "SnppPort" and field 2 = "444". A record
    // with more texts than there are fields adds fields.
    for (size_t end; (end = payload.find(TableBytes::FieldEnd)) != std::string_view::npos; payload.remove_prefix(end + 1)) {
        ++field;
        if (field > FieldCount())
            SetFieldCount(field);
        Fields[static_cast<size_t>(field - 1)]->SetValue(payload.substr(0, end));
    }
    for (size_t i = static_cast<size_t>(field); i < Fields.size(); ++i)
        Fields[i]->SetValue(Fields[i]->DefaultValue());
    return true;
}

bool TTableFile::ReadRecord(int32_t Offset, int32_t Length)
{
    if (Length < TableBytes::MinRecord)
        return false;
    std::string bytes(static_cast<size_t>(Length), '\0');
    try {
        // A short read means the area runs past the end of the file, so it cannot be a whole
        // record.
        if (ReadBlock(Offset, Length, bytes.data()) < Length)
            return false;
    } catch (const EStorageError&) {
        return false;
    }
    return LoadRecord(bytes);
}

void TTableFile::SetKeySums(int32_t RecNo)
{
    // Sums are packed without gaps for fields that are not Indexed. Search counts its key
    // positions the same way, and the two loops must stay in step.
    uint32_t* sums = Directory.KeySums(RecNo);
    for (const auto& field : Fields)
        if (field->Indexed())
            *sums++ = Sum32(field->Value());
}

bool TTableFile::WriteRecord(int32_t RecNo)
{
    std::string payload;
    for (const auto& field : Fields) {
        // All values are checked before anything is written, because a framing byte inside a text
        // would make the next scan split the record in the wrong place.
        if (!IsStorableText(field->Value()))
            return false;
        payload += field->Value();
        payload += TableBytes::FieldEnd;
    }
    if (payload.size() > size_t(std::numeric_limits<int32_t>::max() - 2 * TableBytes::SizeStep))
        return false; // beyond the file's 32-bit offsets
    TDirectoryEntry& entry = Directory[RecNo];
    // When the payload fits, size equals the whole area, so the new record leaves no old bytes
    // behind it: 20 payload bytes in a 256-byte area are stored as a 256-byte record. When it does
    // not fit, size is the rounded length and exceeds entry.Length.
    const int32_t size = StoredRecordSize(payload.size(), entry.Length);
    const std::string record = BuildRecord(payload, size);
    if (entry.Length >= size) {
        WriteBlock(entry.Offset, size, record.data());
        SetKeySums(RecNo);
        return true;
    }
    // The record moves to the end of the file. The new copy is written before the old area
    // is zeroed, so a failed write leaves the old record in place.
    const TDirectoryEntry old = entry;
    const int32_t end = FileSize();
    WriteBlock(end, size, record.data());
    entry.Offset = end;
    entry.Length = size;
    SetKeySums(RecNo);
    // An entry fresh from AddEntry has no area yet, so there is nothing to release.
    if (old.Length == 0)
        return true;
    // The record keeps its number at the new offset, and the area it left gets an entry of its own
    // so that a later insert can reuse it.
    return EraseRecord(AddEntry(TEntryKind::Free, old.Offset, old.Length));
}

bool TTableFile::EraseRecord(int32_t RecNo)
{
    const TDirectoryEntry& entry = Directory[RecNo];
    try {
        const std::string zeros(static_cast<size_t>(entry.Length), TableBytes::Free);
        WriteBlock(entry.Offset, entry.Length, zeros.data());
        return true;
    } catch (const EStorageError&) {
        return false;
    }
}

int32_t TTableFile::AddEntry(TEntryKind Kind, int32_t Offset, int32_t Length)
{
    // A reused entry keeps its own Offset and Length, and the Offset passed in is ignored. If no
    // area is free, an entry of length 0 is appended, which makes WriteRecord place the record at
    // the end of the file.
    int32_t recNo = Length == 0 ? FindLargestFree() : 0;
    if (recNo == 0)
        recNo = Directory.Append({Kind, Offset, Length});
    Directory[recNo].Kind = Kind;
    if (Kind == TEntryKind::Record)
        SetKeySums(recNo);
    return recNo;
}

int32_t TTableFile::FindLargestFree() const
{
    int32_t best = 0;
    for (int32_t recNo = 1; recNo <= Directory.Count(); ++recNo) {
        const TDirectoryEntry& entry = Directory[recNo];
        const bool reusable = entry.Kind == TEntryKind::Free || entry.Kind == TEntryKind::Deleted;
        // The strict comparison keeps the first of equally long areas. Entries of length 0 have no
        // bytes to reuse and are passed over.
        if (reusable && entry.Length > 0 && (best == 0 || entry.Length > Directory[best].Length))
            best = recNo;
    }
    return best;
}

bool TTableFile::Search(const TRecordVisitor& Callback)
{
    if (!IsOpen)
        return false;
    struct TWanted {
        int Key;
        const TTableField* Field;
    };
    std::vector<TWanted> wanted;
    // Counts every Indexed field, searched or not, so that Key is the field's position among an
    // entry's sums.
    int key = 0;
    for (const auto& field : Fields) {
        if (!field->Indexed())
            continue;
        if (field->Searched())
            wanted.push_back({key, field.get()});
        ++key;
    }
    const auto sumsMatch = [&](int32_t RecNo) {
        const uint32_t* sums = Directory.KeySums(RecNo);
        for (const TWanted& w : wanted)
            if (sums[w.Key] != w.Field->SearchSum())
                return false;
        return true;
    };
    const auto textsMatch = [&] {
        for (const TWanted& w : wanted)
            if (w.Field->Value() != w.Field->SearchValue())
                return false;
        return true;
    };

    for (int32_t recNo = 1; recNo <= Directory.Count(); ++recNo) {
        const TDirectoryEntry& entry = Directory[recNo];
        // The order matters: the sums rule out most entries without touching the file, ReadRecord
        // then loads the fields, and textsMatch compares those loaded values because different
        // texts can share a sum.
        if (entry.Kind != TEntryKind::Record || !sumsMatch(recNo) || !ReadRecord(entry.Offset, entry.Length) || !textsMatch())
            continue;
        if (!Callback)
            continue;
        // Continue starts as false, so the search stops after the first match unless the callback
        // sets it.
        TRecordVisit context{recNo, TRecordAction::Keep, false};
        try {
            Callback(*this, context);
            switch (context.Action) {
            case TRecordAction::Keep:
            case TRecordAction::Insert:
                break;
            case TRecordAction::Rewrite:
                WriteRecord(recNo);
                break;
            case TRecordAction::Delete:
                // Once marked Deleted, the entry is skipped by searches and its area can be taken
                // by FindLargestFree.
                Directory[recNo].Kind = TEntryKind::Deleted;
                EraseRecord(recNo);
                break;
            }
        } catch (...) {
            return false;
        }
        if (!context.Continue)
            break;
    }
    return true;
}

bool TTableFile::Insert(const TRecordVisitor& Callback)
{
    if (!IsOpen)
        return false;
    bool result = true;
    TRecordVisit context;
    do {
        // Context and fields are reset on each round, so neither the previous record's values nor
        // its Continue carry over.
        context = {0, TRecordAction::Insert, false};
        for (const auto& field : Fields)
            field->SetValue(field->DefaultValue());
        if (!Callback)
            break;
        try {
            Callback(*this, context);
            // AddEntry turns the chosen entry into a record, and WriteRecord then decides whether
            // the area is large enough or the record goes to the end of the file.
            WriteRecord(AddEntry(TEntryKind::Record, 0, 0));
        } catch (...) {
            context.Continue = false;
            result = false;
        }
    } while (context.Continue);
    return result;
}
