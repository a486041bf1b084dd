/*
 * Turns a mode string into serial line settings and gives short names for the setting values.
 * ApplyModeString lowercases the text, splits it at blanks and routes each token by its form:
 * key=value to ApplyKeyword, commas or bare digits to ApplyShortForm. Both routes share the baud,
 * parity, data and stop setters, which write only values they recognise. Later tokens therefore
 * override earlier ones, and a bad token leaves the setting as it was.
 */
#include "platform/SerialSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

// Gives full words, while SetParity reads single letters: "parity=even" would be ignored where
// "parity=e" works.
const char* ParityName(TParity Value)
{
    switch (Value) {
    case TParity::None: return "none";
    case TParity::Even: return "even";
    case TParity::Odd: return "odd";
    case TParity::Mark: return "mark";
    case TParity::Space: return "space";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

// SetStopBits reads both names back; a setting given as "1.5" comes out as "2".
const char* StopBitsName(TStopBits Value)
{
    switch (Value) {
    case TStopBits::One: return "1";
    case TStopBits::Two: return "2";
    }
    return "?";
}

// Spelled as SetLine reads them, so a name can go back into a mode string, with "tg" valid for rts
// alone.
const char* LineControlName(TLineControl Value)
{
    switch (Value) {
    case TLineControl::Off: return "off";
    case TLineControl::On: return "on";
    case TLineControl::Handshake: return "hs";
    case TLineControl::Toggle: return "tg";
    }
    return "?";
}

namespace {

// SetBaud accepts a rate only if it is listed here, through IsSupportedBaud.
constexpr auto SupportedBauds = std::to_array<int>({
    50, 75, 110, 134, 150, 200, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600,
    115200, 230400, 460800, 500000, 576000, 921600, 1000000, 1152000, 1500000, 2000000,
    2500000, 3000000, 3500000, 4000000});

std::string Lower(std::string_view Text)
{
    std::string out(Text);
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> SplitBlanks(std::string_view Text)
{
    std::vector<std::string> tokens;
    std::string current;
    for (char c : Text) {
        if (c == ' ' || c == '\t') {
            // A run of blanks, or one at the start, yields no empty token.
            if (!current.empty())
                tokens.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next token
            // is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(std::move(current));
    return tokens;
}

bool ParseInt(std::string_view Text, int& Value)
{
    if (Text.empty())
        return false;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // from_chars stops at the first character it cannot use, so "9600x" parses but fails the end
    // check. A leading plus sign and a number too large for int are refused too.
    return error == std::errc() && end == Text.data() + Text.size();
}

// Each setter changes Settings only when the value is one it knows.
void SetBaud(std::string_view Value, TSerialSettings& Settings)
{
    int baud = 0;
    if (ParseInt(Value, baud) && IsSupportedBaud(baud))
        Settings.Baud = baud;
}

void SetParity(std::string_view Value, TSerialSettings& Settings)
{
    if (Value == "n")
        Settings.Parity = TParity::None;
    else if (Value == "e")
        Settings.Parity = TParity::Even;
    else if (Value == "o")
        Settings.Parity = TParity::Odd;
    else if (Value == "m")
        Settings.Parity = TParity::Mark;
    else if (Value == "s")
        Settings.Parity = TParity::Space;
}

void SetDataBits(std::string_view Value, TSerialSettings& Settings)
{
    int bits = 0;
    if (ParseInt(Value, bits) && bits >= 5 && bits <= 8)
        Settings.DataBits = bits;
}

void SetStopBits(std::string_view Value, TSerialSettings& Settings)
{
    if (Value == "1")
        Settings.StopBits = TStopBits::One;
    else if (Value == "1.5" || Value == "2")
        Settings.StopBits = TStopBits::Two;
}

// AllowToggle is true for rts alone, so "dtr=tg" matches no branch and the line keeps its setting.
void SetLine(std::string_view Value, bool AllowToggle, TLineControl& Line)
{
    if (Value == "on")
        Line = TLineControl::On;
    else if (Value == "off")
        Line = TLineControl::Off;
    else if (Value == "hs")
        Line = TLineControl::Handshake;
    else if (Value == "tg" && AllowToggle)
        Line = TLineControl::Toggle;
}

void SetSwitch(std::string_view Value, bool& Switch)
{
    if (Value == "on")
        Switch = true;
    else if (Value == "off")
        Switch = false;
}

void ApplyKeyword(std::string_view Key, std::string_view Value, TSerialSettings& Settings)
{
    if (Key == "baud")
        SetBaud(Value, Settings);
    else if (Key == "parity")
        SetParity(Value, Settings);
    else if (Key == "data")
        SetDataBits(Value, Settings);
    else if (Key == "stop")
        SetStopBits(Value, Settings);
    else if (Key == "dtr")
        SetLine(Value, false, Settings.Dtr);
    else if (Key == "rts")
        SetLine(Value, true, Settings.Rts);
    else if (Key == "xon")
        SetSwitch(Value, Settings.Xon);
    else if (Key == "octs")
        SetSwitch(Value, Settings.OutxCts);
    else if (Key == "odsr")
        SetSwitch(Value, Settings.OutxDsr);
    else if (Key == "idsr")
        SetSwitch(Value, Settings.DsrSensitivity);
    // "to=" (write time-out) and unknown keywords change nothing.
}

// "9600,n,8,1": baud, parity, data bits, stop bits; fields may be left empty or off the end.
void ApplyShortForm(std::string_view Token, TSerialSettings& Settings)
{
    using TSetter = void (*)(std::string_view, TSerialSettings&);
    // A setter's place in this array is its field's place in the token, so the order is part of
    // the syntax.
    constexpr std::array<TSetter, 4> fields = {SetBaud, SetParity, SetDataBits, SetStopBits};
    size_t field = 0;
    size_t start = 0;
    // The <= lets a trailing comma give one last empty field, which the setters ignore; fields
    // after the fourth are never read.
    while (field < fields.size() && start <= Token.size()) {
        // Without a further comma the field runs to the end of the token. For "9600,n" the fields
        // are 0 to 4 and 5 to 6, then start becomes 7, past the size of 6, and the loop ends.
        const size_t comma = std::min(Token.find(',', start), Token.size());
        fields[field](Token.substr(start, comma - start), Settings);
        ++field;
        start = comma + 1;
    }
}

bool IsDigits(std::string_view Text)
{
    // all_of is true for an empty range, hence the separate test.
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Length of a leading "com3" or "com3:" (the port itself is chosen elsewhere), or 0.
size_t PortPrefixLength(std::string_view Token)
{
    size_t end = 3;
    if (Token.substr(0, 3) != "com")
        return 0;
    while (end < Token.size() && Token[end] >= '0' && Token[end] <= '9')
        ++end;
    // Still 3 means no digit followed, so a bare "com" is no port.
    if (end == 3)
        return 0;
    if (end < Token.size() && Token[end] == ':')
        return end + 1;
    // "com3" gives 4 and "com3:9600,n,8,1" gives 5, leaving the short form to be read. "com3x"
    // gives 0 and stays whole.
    return end == Token.size() ? end : 0;
}

} // namespace

bool IsSupportedBaud(int Baud)
{
    return Baud > 0 && std::find(SupportedBauds.begin(), SupportedBauds.end(), Baud) != SupportedBauds.end();
}

TSerialSettings ApplyModeString(std::string_view Mode, TSerialSettings Settings)
{
    // The token views below point into this vector's strings, so it must stay alive and unchanged
    // through the loop.
    const std::vector<std::string> tokens = SplitBlanks(Lower(Mode));
    for (size_t i = 0; i < tokens.size(); ++i) {
        std::string_view token = tokens[i];
        // Only the first token may name the port; a lone "com3" becomes empty here and matches
        // neither branch below.
        if (i == 0)
            token.remove_prefix(PortPrefixLength(token));
        const size_t equals = token.find('=');
        // '=' is tested before ',', so "baud=9600,n" goes to the keyword route, where "9600,n" is
        // no number and baud is kept. A bare "9600" takes the short form and sets baud alone.
        if (equals != std::string_view::npos)
            ApplyKeyword(token.substr(0, equals), token.substr(equals + 1), Settings);
        else if (token.find(',') != std::string_view::npos || IsDigits(token))
            ApplyShortForm(token, Settings);
    }
    return Settings;
}
