#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every setting the program reads, with its type, default and a one-line description: the
// source of `config list --all`, the value checks of `config set` and the manual page's table.
// A new setting is one row in SettingsTable.cpp.

enum class TSettingType { Integer, Port, Boolean, Choice, Text };
const char* SettingTypeName(TSettingType Type);

struct TSettingInfo {
    std::string Name;   // "GsmEn2"; a family of names ("ApiToken.NAME") when Prefix is set
    TSettingType Type = TSettingType::Text;
    std::string Default;
    std::vector<std::string> Choices; // the allowed values of a Choice
    std::string Description;
    bool Prefix = false; // Name is a prefix: "ApiToken." + any name
};

// In the order the manual lists them; route settings once per route ("GsmEn1" to "GsmEn3").
const std::vector<TSettingInfo>& KnownSettings();

// The row that describes Name (an exact name, or a prefix family), if any.
const TSettingInfo* FindSetting(std::string_view Name);

// The known name nearest to Name by edit distance, ignoring case.
std::string ClosestSetting(std::string_view Name);

// Why Value does not fit the setting's type ("a port 1-65535"), or nothing when it fits.
std::optional<std::string> SettingValueProblem(const TSettingInfo& Setting, std::string_view Value);
