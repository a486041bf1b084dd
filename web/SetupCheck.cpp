/*
 * Checks a posted setup form before anything is written and words the first problem found. Each
 * field is judged by its conversion, in the order of SetupFields; then the two ports are checked
 * against their range, against each other and against what can be opened now. The form comes in
 * through a reader function and the running ports through a structure, so nothing here touches the
 * settings file or the connection.
 */
#include "web/SetupCheck.h"

#include <charconv>
#include <cstdint>

#include "storage/SettingsKeys.h"
#include "storage/TableRecord.h"
#include "web/SetupPage.h"

namespace {

constexpr const char* InvalidIn = "Invalid value in ";
constexpr const char* NotInteger = "not a decimal integer";
constexpr const char* NotStorable = "holds a byte from 0x00 to 0x03";
constexpr const char* Empty = "empty";
constexpr const char* NotPort = "not a port from 1 to 65535";
constexpr const char* SamePort = "the same port as HttpPort";
constexpr const char* PortBusy = "the port is in use or may not be opened";
constexpr const char* NotStored = "not stored";
constexpr const char* NotPin = "not 4 to 8 digits";
constexpr int MaxPort = 65535;

std::string Problem(std::string_view Key, std::string_view Reason)
{
    return std::string(InvalidIn) + std::string(Key) + ": " + std::string(Reason);
}

std::optional<std::string> FieldProblem(const TSetupField& Setting, const std::string& Value)
{
    switch (Setting.Conversion) {
    case TSetupConversion::Text:
        if (Setting.Key == Settings::AdmUser && Value.empty())
            return Problem(Setting.Key, Empty);
        // A text also has to be storable, like a password.
        [[fallthrough]];
    case TSetupConversion::Password:
        return IsStorableText(Value) ? std::nullopt : std::optional(Problem(Setting.Key, NotStorable));
    case TSetupConversion::Integer:
        return SetupDecimal(Value) ? std::nullopt : std::optional(Problem(Setting.Key, NotInteger));
    case TSetupConversion::SimPin:
        // An empty PIN passes because saving then leaves the stored one alone.
        return Value.empty() || Settings::IsSimPin(Value) ? std::nullopt : std::optional(Problem(Setting.Key, NotPin));
    case TSetupConversion::Flag:
    // These two cannot be wrong: saving turns whatever value comes in into one of two.
    case TSetupConversion::PhoneType:
        return std::nullopt;
    }
    return std::nullopt;
}

bool IsPort(int Port) { return Port >= 1 && Port <= MaxPort; }

// Listens: whether the server is to listen on Port after the restart.
bool CannotListen(int Port, int Running, bool Listens, const TSetupRunning& Check)
{
    // An unchanged port is not probed, since the gateway's own listener holds it and the probe
    // would call it busy. Without a CanListen function the port counts as free.
    return Listens && Port != Running && Check.CanListen && !Check.CanListen(Port);
}

std::string FieldOf(const TSetupFormReader& Field, const char* Key)
{
    // Looks up the form's field name for a settings key, so the port checks need not repeat names
    // such as "p11". A key that is not in the table reads as empty.
    for (const TSetupField& setting : SetupFields())
        if (setting.Key == Key)
            return Field(setting.Field);
    return {};
}

} // namespace

std::string SetupNotStored(std::string_view Key) { return Problem(Key, NotStored); }

std::optional<int32_t> SetupDecimal(std::string_view Text)
{
    int32_t value = 0;
    const char* end = Text.data() + Text.size();
    const auto [stop, error] = std::from_chars(Text.data(), end, value);
    // Parsing stops at the first character that does not fit: "80a" gives 80 but stops before the
    // end, so it is refused. A number beyond 32 bits sets the error.
    if (Text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<std::string> SetupFormProblem(const TSetupFormReader& Field, const TSetupRunning& Running)
{
    // Has to come before the port checks: it proves that both ports are decimal integers, so the
    // dereferences below always have a value.
    for (const TSetupField& setting : SetupFields())
        if (auto problem = FieldProblem(setting, Field(setting.Field)))
            return problem;
    const int http = *SetupDecimal(FieldOf(Field, Settings::HttpPort));
    const int snpp = *SetupDecimal(FieldOf(Field, Settings::SnppPort));
    const bool snppOn = FieldOf(Field, Settings::SnppEn) == "1";
    if (!IsPort(http))
        return Problem(Settings::HttpPort, NotPort);
    if (!IsPort(snpp))
        return Problem(Settings::SnppPort, NotPort);
    if (http == snpp)
        return Problem(Settings::SnppPort, SamePort);
    if (CannotListen(http, Running.HttpPort, true, Running))
        return Problem(Settings::HttpPort, PortBusy);
    // With SNPP off its port is not probed, but it still had to be in range and differ from the
    // HTTP port.
    if (CannotListen(snpp, Running.SnppPort, snppOn, Running))
        return Problem(Settings::SnppPort, PortBusy);
    return std::nullopt;
}
