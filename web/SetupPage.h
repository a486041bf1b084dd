#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/SetupCheck.h"

class TSettingsFile;
class THttpConnection;
struct TSiteContext;

// The page "setup.htm": every request carries the administrator's Basic credentials (those
// read at start-up), otherwise it gets the 401 challenge. "mode" 2 in a POST from the
// gateway's own pages (FromOwnOrigin) saves the form and restarts the server; anything else,
// a GET with a query included, shows the form with the running server's values.
void HandleSetup(const TSiteContext& Site, THttpConnection& Client);

// Whether an "Authorization" header value (as GetHeader gives it, " Basic YWRtaW46cW9t")
// names AdminUser and the password AdminPassword holds. The scheme must be Basic
// (BasicCredentials); of the decoded text the user is the part before the first ":", the
// password the rest (no ":": an empty user and the whole text). An empty value, another
// scheme or a missing token never matches.
bool SetupCredentialsMatch(std::string_view Authorization, std::string_view AdminUser,
                           std::string_view AdminPassword);

// How a form field becomes a setting.
enum class TSetupConversion {
    Text,      // as posted
    Password,  // its salted hash; an empty field keeps the stored password
    Integer,   // decimal, optional "-", within 32 bits; anything else refuses the save
    Flag,      // true exactly for "1" (an unticked check box sends nothing)
    PhoneType, // "2" (Siemens) stores 1, anything else 0 (Nokia)
    SimPin,    // 4 to 8 digits, stored as they are; an empty field keeps the stored PIN
};
const char* SetupConversionName(TSetupConversion Conversion);

struct TSetupField {
    std::string Field; // "p63"
    std::string Key;   // "LogSize"
    TSetupConversion Conversion;
};

// The fields in the order a save writes them: p61, p62, p63, p64, p11, p12, p20, p21, p22,
// then for routes 1, 2, 3 enable, type, port mode, SMS centre and prefixes, then p65 and the
// SIM PINs of routes 1, 2, 3 (p160, p161, p162).
const std::vector<TSetupField>& SetupFields();

// Checks every field, read through Field (SetupFormProblem), then writes them all in that
// order; a form with a problem writes nothing and gives the problem. A write the file refuses
// after the checks ends the save there and names its setting. Empty when every field was
// saved. The caller holds the settings lock and the file's write session.
std::optional<std::string> SaveSetupFields(const TSetupFormReader& Field, TSettingsFile& Config,
                                           const TSetupRunning& Running);

// The form with its 25 placeholders filled from the running server.
std::string SetupForm(const TSiteContext& Site);
