#include "storage/SettingsFile.h"

#include "storage/FieldText.h"
#include "storage/TableRecord.h"

namespace {

constexpr int NameField = 1;
constexpr int ValueField = 2;

} // namespace

TConfigWriteSession::~TConfigWriteSession()
{
    if (Lock.IsOpen())
        Lock.Unlock();
}

TMyConfigFile::TMyConfigFile(const std::string& FileName, const std::string& MirrorName)
    : Path(FileName), Mirror(MirrorName)
{
    Table.SetFieldCount(2);
    Table.Field(NameField)->SetIndexed(true);
    Table.Field(NameField)->SetSearched(true);
    Table.Open(FileName, MirrorName);
}

bool TMyConfigFile::Lookup(const std::string& Name, std::string& Text)
{
    bool found = false;
    Table.Field(NameField)->SetSearchValue(Name);
    Table.Search([&](TMyTable& table, TMyRecordContext&) {
        Text = table.Field(ValueField)->Value();
        found = true;
    });
    return found;
}

std::string TMyConfigFile::ReadString(const std::string& Name, const std::string& Default)
{
    std::string text;
    return Lookup(Name, text) ? text : Default;
}

bool TMyConfigFile::ReadBool(const std::string& Name, bool Default)
{
    std::string text;
    return Lookup(Name, text) ? BooleanFromText(text) : Default;
}

int32_t TMyConfigFile::ReadInteger(const std::string& Name, int32_t Default)
{
    std::string text;
    return Lookup(Name, text) ? IntegerFromText(text) : Default;
}

bool TMyConfigFile::WriteString(const std::string& Name, const std::string& Value)
{
    // Checked before the table sees the record: a refused insert would otherwise take a free
    // area out of use until the next scan.
    if (!IsStorableText(Name) || !IsStorableText(Value))
        return false;
    const auto store = [&](TMyTable& table, TMyRecordContext& context) {
        table.Field(NameField)->SetValue(Name);
        table.Field(ValueField)->SetValue(Value);
        context.Action = TRecordAction::Rewrite;
    };
    bool found = false;
    bool stored = true;
    Table.Field(NameField)->SetSearchValue(Name);
    const bool searched = Table.Search([&](TMyTable& table, TMyRecordContext& context) {
        store(table, context);
        found = true;
    });
    if (!found)
        stored = Table.Insert(store);
    return searched && stored;
}

bool TMyConfigFile::WriteBool(const std::string& Name, bool Value) { return WriteString(Name, BooleanToText(Value)); }

bool TMyConfigFile::WriteInteger(const std::string& Name, int32_t Value)
{
    return WriteString(Name, IntegerToText(Value));
}

std::vector<TConfigSetting> TMyConfigFile::ReadAll()
{
    std::vector<TConfigSetting> settings;
    TMyField* name = Table.Field(NameField);
    name->SetSearched(false);
    Table.Search([&](TMyTable& table, TMyRecordContext& context) {
        settings.push_back({table.Field(NameField)->Value(), table.Field(ValueField)->Value()});
        context.Continue = true;
    });
    name->SetSearched(true);
    return settings;
}

TConfigWriteSession TMyConfigFile::BeginWrite()
{
    TFile lock;
    if (OpenOrCreate(lock, Path) != TMyFileError::None || !lock.LockExclusive())
        throw EStorageError(TStorageFailure::CannotPerform);
    TConfigWriteSession session(std::move(lock));
    if (Table.Active())
        Table.Close();
    Table.Open(Path, Mirror);
    return session;
}
