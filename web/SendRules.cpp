/*
 * Builds one JSON object from the same constants and the same suffix function that sending uses,
 * so a count made in the browser follows the gateway's limits. The values come from the site's
 * settings and the client's address, so two clients can get different answers.
 */
#include "web/SendRules.h"

#include <string>
#include <string_view>

#include "http/HttpConnection.h"
#include "sms/SendInput.h"
#include "sms/SmsPdu.h"
#include "sms/TextParts.h"
#include "text/HexDigits.h"
#include "web/Dispatchers.h"
#include "web/SendPage.h"
#include "web/SiteContext.h"

namespace {

// Text as a JSON string: quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view Text)
{
    std::string out(1, '"');
    for (const char c : Text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            AppendHex(out, static_cast<unsigned char>(c), 2);
        } else {
            out += c;
        }
    }
    return out.append(1, '"');
}

// One "name":value member and its comma, to Out.
void AppendMember(std::string& Out, std::string_view Name, const std::string& Value)
{
    // Out holds just "{" before the first member, so a size above 1 means that a member is there
    // and a comma is due.
    Out.append(Out.size() > 1 ? "," : "").append("\"").append(Name).append("\":").append(Value);
}

} // namespace

void HandleSendRules(const TSiteContext& Site, THttpConnection& Client)
{
    std::string rules = "{";
    AppendMember(rules, "suffix", JsonString(Site.AddressSuffix ? AddressSuffix(Client.Request.PeerAddress) : ""));
    AppendMember(rules, "maxBytes", std::to_string(MaxTextBytes));
    AppendMember(rules, "part7Bit", std::to_string(Part7Bit));
    AppendMember(rules, "partUcs2", std::to_string(PartUcs2));
    AppendMember(rules, "ucs2From", std::to_string(FirstUcs2Unit));
    AppendMember(rules, "alphabet", JsonString(AsciiInDefaultAlphabet()));
    SendHtml(Client, rules.append("}"));
}
