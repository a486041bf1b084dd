/*
 * Prints the settings table merged with the stored values, and the same table as roff for the
 * manual page. Both outputs walk KnownSettings in table order and take type, choices, default and
 * description from Note. A value on the console passes through ShownValue first and OneLine
 * second, so it is masked before its line breaks are escaped.
 */
#include "app/SettingsListing.h"

#include <set>

#include "storage/SettingsKeys.h"
#include "storage/SettingsTable.h"
#include "store/postgres/PostgresUrl.h"

namespace {

constexpr const char* HiddenPin = "(set)";

void ListOne(const std::string& Name, const std::string& Value, const std::string& Note, std::ostream& Out)
{
    Out << OneLine(Name) << '=' << OneLine(ShownValue(Name, Value)) << "  # " << Note << '\n';
}

std::string Note(const TSettingInfo& Setting)
{
    std::string type = SettingTypeName(Setting.Type);
    if (Setting.Type == TSettingType::Choice) {
        std::string list;
        // The separator is left out while list is empty: choices x and y give "x|y".
        for (const std::string& choice : Setting.Choices)
            list += (list.empty() ? "" : "|") + choice;
        type += " " + list;
    }
    return type + ", default \"" + OneLine(Setting.Default) + "\": " + Setting.Description;
}

// roff: a leading dot or quote would start a request, and a backslash an escape.
std::string RoffText(const std::string& Text)
{
    std::string out;
    for (const char c : Text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Tested after the loop and on the first character only. A text that began with a backslash or
    // hyphen begins with an escape by now and needs no guard.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

} // namespace

std::string OneLine(const std::string& Text)
{
    std::string out;
    for (const char c : Text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string ShownValue(const std::string& Name, const std::string& Value)
{
    if (Name == Settings::StoreUrl)
        return MaskedUrl(Value);
    if (!Settings::IsSimPinKey(Name))
        return Value;
    return Value.empty() ? std::string() : std::string(HiddenPin);
}

void ListAllSettings(const std::vector<TSetting>& Stored, std::ostream& Out)
{
    std::set<std::string> listed;
    for (const TSettingInfo& setting : KnownSettings()) {
        for (const TSetting& stored : Stored) {
            // Rows are compared by address, so FindSetting has to return the very element being
            // walked. A prefix row can gather several stored names; of a name stored twice, the
            // first entry is shown.
            if (!listed.contains(stored.Name) && FindSetting(stored.Name) == &setting) {
                ListOne(stored.Name, stored.Value, Note(setting), Out);
                listed.insert(stored.Name);
            }
        }
        // A prefix row is no setting by itself, so with nothing stored under it, it prints no
        // line.
        if (!setting.Prefix && !listed.contains(setting.Name)) {
            ListOne(setting.Name, setting.Default, Note(setting), Out);
            listed.insert(setting.Name);
        }
    }
    // insert gives false for a name already printed, which leaves the stored names no row claimed,
    // each shown once.
    for (const TSetting& stored : Stored)
        if (listed.insert(stored.Name).second)
            ListOne(stored.Name, stored.Value, "not a setting of this version", Out);
}

void WriteSettingsManual(std::ostream& Out)
{
    for (const TSettingInfo& setting : KnownSettings()) {
        Out << ".TP\n.B " << RoffText(setting.Prefix ? setting.Name + "NAME" : setting.Name) << '\n';
        Out << RoffText(Note(setting)) << '\n';
    }
}
