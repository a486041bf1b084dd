/*
 * Converts API tokens between their settings form and TTokenSetting. ReadTokenSetting splits a
 * value into hash and optional rate and gives none if the name, the hash or the rate is malformed;
 * TokenSettingValue writes the same form without checking it.
 */
#include "api/TokenSetting.h"

#include <charconv>

#include "storage/SettingsKeys.h"

namespace {

constexpr size_t MaxNameChars = 64;
constexpr size_t HashChars = 64;
constexpr int MaxPerMinute = 1'000'000;
constexpr std::string_view RateUnit = "/min";

bool IsNameChar(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '.' || C == '_' ||
           C == '-';
}

// Upper-case hex digits fail, so a hash must be stored in lower case.
bool IsHash(std::string_view Text)
{
    if (Text.size() != HashChars)
        return false;
    for (const char c : Text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

bool IsTokenName(std::string_view Name)
{
    if (Name.empty() || Name.size() > MaxNameChars)
        return false;
    for (const char c : Name)
        if (!IsNameChar(c))
            return false;
    return true;
}

std::string TokenSettingKey(std::string_view Name) { return Settings::ApiTokenKeyPrefix + std::string(Name); }

std::string TokenSettingValue(const TTokenSetting& Token)
{
    return Token.PerMinute > 0 ? Token.Hash + " " + std::to_string(Token.PerMinute) + std::string(RateUnit) : Token.Hash;
}

std::optional<int> ParseTokenRate(std::string_view Text)
{
    if (!Text.ends_with(RateUnit))
        return std::nullopt;
    Text.remove_suffix(RateUnit.size());
    int rate = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), rate);
    // The number must fill the rest of the text, so "60x/min" and "/min" fail. 0 is refused
    // because PerMinute 0 means not limited.
    if (error != std::errc() || end != Text.data() + Text.size() || rate < 1 || rate > MaxPerMinute)
        return std::nullopt;
    return rate;
}

std::optional<TTokenSetting> ReadTokenSetting(const std::string& Key, const std::string& Value)
{
    const std::string_view prefix = Settings::ApiTokenKeyPrefix;
    if (!Key.starts_with(prefix) || !IsTokenName(std::string_view(Key).substr(prefix.size())))
        return std::nullopt;
    // Without a space find gives npos, and substr then takes the whole value as the hash.
    TTokenSetting token{Key.substr(prefix.size()), Value.substr(0, Value.find(' ')), 0};
    if (!IsHash(token.Hash))
        return std::nullopt;
    // The rate starts at index 65, after one space. A value of 65 characters leaves an empty rate,
    // which is refused.
    if (Value.size() > HashChars) {
        const std::optional<int> rate = ParseTokenRate(std::string_view(Value).substr(HashChars + 1));
        if (Value[HashChars] != ' ' || !rate)
            return std::nullopt;
        token.PerMinute = *rate;
    }
    return token;
}
