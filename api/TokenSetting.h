#pragma once
#include <optional>
#include <string>
#include <string_view>

// An API token as the settings file keeps it: setting "ApiToken." + Name, its value the
// token's SHA-256 in hex, then " N/min" when its calls are limited to N a minute.
struct TTokenSetting {
    std::string Name;
    std::string Hash;
    int PerMinute = 0; // 0: not limited
};

// A name is 1 to 64 of A-Z a-z 0-9 . _ -.
bool IsTokenName(std::string_view Name);

std::string TokenSettingKey(std::string_view Name);
std::string TokenSettingValue(const TTokenSetting& Token);
// The token a setting holds; none for a setting of another name or a value that is no token's.
std::optional<TTokenSetting> ReadTokenSetting(const std::string& Key, const std::string& Value);

// "60/min" as 60; none unless 1 to 1000000 a minute.
std::optional<int> ParseTokenRate(std::string_view Text);
