/*
 * Serves settings as name/value records of a table file. A lookup, write or removal sets the name
 * as the search value of field 1 and lets a callback act on a matching record; the typed reads and
 * writes pass through Lookup and WriteString, using the text forms of FieldText. BeginWrite locks
 * the file and reopens the table, so it comes before any change when another process may write
 * too.
 */
#include "storage/SettingsFile.h"

#include "storage/FieldText.h"
#include "storage/TableRecord.h"

namespace {

constexpr int NameField = 1;
constexpr int ValueField = 2;

} // namespace

TSettingsWriteSession::~TSettingsWriteSession()
{
    if (Lock.IsOpen())
        (void)Lock.Unlock();
}

TSettingsFile::TSettingsFile(const std::string& FileName, const std::string& MirrorName)
    : Path(FileName), Mirror(MirrorName)
{
    Table.SetFieldCount(2);
    Table.Field(NameField)->SetIndexed(true);
    Table.Field(NameField)->SetSearched(true);
    Table.Open(FileName, MirrorName);
}

bool TSettingsFile::Lookup(const std::string& Name, std::string& Text)
{
    bool found = false;
    Table.Field(NameField)->SetSearchValue(Name);
    Table.Search([&](TTableFile& table, TRecordVisit&) {
        Text = table.Field(ValueField)->Value();
        found = true;
    });
    return found;
}

std::string TSettingsFile::ReadString(const std::string& Name, const std::string& Default)
{
    std::string text;
    return Lookup(Name, text) ? text : Default;
}

bool TSettingsFile::ReadBool(const std::string& Name, bool Default)
{
    std::string text;
    return Lookup(Name, text) ? BooleanFromText(text) : Default;
}

int32_t TSettingsFile::ReadInteger(const std::string& Name, int32_t Default)
{
    std::string text;
    return Lookup(Name, text) ? IntegerFromText(text) : Default;
}

bool TSettingsFile::WriteString(const std::string& Name, const std::string& Value)
{
    // Checked before the table sees the record: a refused insert would otherwise take a free
    // area out of use until the next scan.
    if (!IsStorableText(Name) || !IsStorableText(Value))
        return false;
    // Search and Insert share this callback, so a changed record and a new one are filled the same
    // way.
    const auto store = [&](TTableFile& table, TRecordVisit& context) {
        table.Field(NameField)->SetValue(Name);
        table.Field(ValueField)->SetValue(Value);
        context.Action = TRecordAction::Rewrite;
    };
    bool found = false;
    bool stored = true;
    Table.Field(NameField)->SetSearchValue(Name);
    const bool searched = Table.Search([&](TTableFile& table, TRecordVisit& context) {
        store(table, context);
        found = true;
    });
    // Insert runs only when the search met no record of that name, which keeps a rewrite from
    // adding a duplicate.
    if (!found)
        stored = Table.Insert(store);
    return searched && stored;
}

bool TSettingsFile::WriteBool(const std::string& Name, bool Value) { return WriteString(Name, BooleanToText(Value)); }

bool TSettingsFile::WriteInteger(const std::string& Name, int32_t Value)
{
    return WriteString(Name, IntegerToText(Value));
}

bool TSettingsFile::Remove(const std::string& Name)
{
    bool found = false;
    Table.Field(NameField)->SetSearchValue(Name);
    const bool searched = Table.Search([&](TTableFile&, TRecordVisit& context) {
        context.Action = TRecordAction::Delete;
        // Going on after a match removes duplicates too; otherwise a later record of the same name
        // would turn up in the next Lookup.
        context.Continue = true;
        found = true;
    });
    return searched && found;
}

std::vector<TSetting> TSettingsFile::ReadAll()
{
    std::vector<TSetting> settings;
    TTableField* name = Table.Field(NameField);
    // With the name not searched, records are visited whatever their name. It must be switched
    // back on below, as the other methods select by it.
    name->SetSearched(false);
    Table.Search([&](TTableFile& table, TRecordVisit& context) {
        settings.push_back({table.Field(NameField)->Value(), table.Field(ValueField)->Value()});
        context.Continue = true;
    });
    name->SetSearched(true);
    return settings;
}

TSettingsWriteSession TSettingsFile::BeginWrite()
{
    TFile lock;
    if (OpenOrCreate(lock, Path) != TBlockFileError::None || !lock.LockExclusive())
        throw EStorageError(TStorageFailure::CannotPerform);
    // The session owns the lock before the table is reopened, so an exception from Open still
    // releases it through the destructor.
    TSettingsWriteSession session(std::move(lock));
    if (Table.Active())
        Table.Close();
    Table.Open(Path, Mirror);
    return session;
}
