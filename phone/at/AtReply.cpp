/*
 * Turns the bytes of an AT reply into values. A TAtReplyReader made with a command's echo prefix
 * takes bytes through Feed until it returns true, then holds the outcome and the information text.
 * That text has lost its first prefix and its outer CRs, which is the form the parsers expect. The
 * parsers keep no state between calls; the listing ones give views into the caller's text, which
 * must outlive the units.
 */
#include "phone/at/AtReply.h"

#include <charconv>

#include "phone/at/AtWire.h"

std::string EchoPrefix(std::string_view Command)
{
    return std::string(Command.substr(0, Command.find_first_of("=?"))) + AtWire::EchoSeparator;
}

const char* AtExchangeName(TAtExchange Exchange)
{
    switch (Exchange) {
    case TAtExchange::Reply: return "reply";
    case TAtExchange::EmptyReply: return "empty reply";
    case TAtExchange::ErrorReply: return "error reply";
    case TAtExchange::NoLink: return "no link";
    case TAtExchange::Timeout: return "timeout";
    }
    return "?";
}

const char* AtReplyStateName(TAtReplyReader::TState State)
{
    switch (State) {
    case TAtReplyReader::TState::Start: return "start";
    case TAtReplyReader::TState::Info: return "info";
    case TAtReplyReader::TState::ErrorCode: return "error code";
    }
    return "?";
}

namespace {

// Leading and trailing CRs go; CRs inside stay.
std::string TrimCr(std::string_view Text)
{
    const size_t first = Text.find_first_not_of(AtWire::Cr);
    if (first == std::string_view::npos)
        return {};
    const size_t last = Text.find_last_not_of(AtWire::Cr);
    return std::string(Text.substr(first, last - first + 1));
}

} // namespace

TAtReplyReader::TAtReplyReader(std::string EchoPrefixText) : Prefix(std::move(EchoPrefixText))
{
    Buffer.reserve(256);
}

bool TAtReplyReader::EndsWith(std::string_view Tail) const
{
    return Buffer.size() >= Tail.size() && std::string_view(Buffer).substr(Buffer.size() - Tail.size()) == Tail;
}

// DropAtEnd is how much of the end marker to cut; CRs left before it are trimmed. It returns true
// so that Feed can pass it straight on as "complete".
bool TAtReplyReader::Finish(TAtExchange Result, size_t DropAtEnd)
{
    Text = TrimCr(std::string_view(Buffer).substr(0, Buffer.size() - DropAtEnd));
    Outcome = Result;
    return true;
}

bool TAtReplyReader::Feed(uint8_t Byte)
{
    // Dropping LF here lets the end markers be matched with CR alone.
    if (Byte == AtWire::Lf)
        return false;
    Buffer += static_cast<char>(Byte);
    // Buffer is emptied on each change of state, so the limit counts the bytes of the current
    // state, not of the whole reply.
    if (Buffer.size() >= MaxStored) {
        Outcome = TAtExchange::NoLink;
        return true;
    }
    switch (Current) {
    case TState::Start:
        // "\r+CSQ: " ends the Start state; "17,99\r\rOK\r" is then collected as Info and gives
        // "17,99". Later prefixes stay in the text, and ParseListed splits on them.
        if (EndsWith(Prefix)) {
            Current = TState::Info;
            Buffer.clear();
        } else if (EndsWith(AtWire::Ok)) {
            Finish(TAtExchange::Reply, 3);
            // Finish sets Outcome, so the change to EmptyReply has to come after it.
            if (Text.empty())
                Outcome = TAtExchange::EmptyReply;
            return true;
        } else if (EndsWith(AtWire::CmeError) || EndsWith(AtWire::CmsError)) {
            // The marker matches at its last letter, before any CR, so what is collected next is
            // only the code: ": 500\r" becomes "500".
            Current = TState::ErrorCode;
            Buffer.clear();
        } else if (EndsWith(AtWire::Error)) {
            return Finish(TAtExchange::ErrorReply, 6);
        }
        return false;
    case TState::Info:
        // Information text may itself end a line in "OK", so here the marker must fill a whole
        // line. Dropping 3 of its 4 characters leaves a CR that the trim removes.
        if (EndsWith(AtWire::LineOk))
            return Finish(TAtExchange::Reply, 3);
        if (EndsWith(AtWire::LineError))
            return Finish(TAtExchange::ErrorReply, 7);
        return false;
    case TState::ErrorCode:
        if (Byte != AtWire::Cr)
            return false;
        Text = Buffer.substr(0, Buffer.size() - 1);
        if (Text.starts_with(AtWire::EchoSeparator))
            Text.erase(0, 2);
        Outcome = TAtExchange::ErrorReply;
        return true;
    }
    return false;
}

namespace {

// Drops the text up to and including the first comma; a text without one stays whole.
void DropThroughComma(std::string& Text)
{
    // Without a comma find gives npos, and npos + 1 wraps to 0, so nothing is erased.
    Text.erase(0, Text.find(',') + 1);
}

const char* RegistrationText(char Status)
{
    switch (Status) {
    case '0': return "Not checked in, not seeking";
    case '1': return "Checked in";
    case '2': return "Not checked in, but seeking a network";
    case '3': return "Check-in denied by network";
    case '4': return "Unknown";
    case '5': return "Registered, roaming";
    default: return nullptr;
    }
}

// The whole text must be one decimal number after optional spaces: "17x", an empty text and a
// value too large for int all give absent. A minus sign is accepted, so callers check the range
// they need.
std::optional<int> ParseNumber(std::string_view Text)
{
    while (!Text.empty() && Text.front() == ' ')
        Text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (Text.empty() || error != std::errc() || end != Text.data() + Text.size())
        return std::nullopt;
    return value;
}

} // namespace

TRegistration ParseRegistration(std::string Reply)
{
    TRegistration result;
    // "2,5,\"00C3\",\"1A2B\"" becomes "5,\"00C3\",\"1A2B\"", with the status in front. A reply
    // without a comma stays whole, and its first character is read as the status.
    DropThroughComma(Reply);
    if (!Reply.empty())
        if (const char* text = RegistrationText(Reply.front()))
            result.Status = text;
    const size_t second = Reply.find(',');
    if (second == std::string::npos) {
        // Empty strings, unlike absent fields, overwrite the values known before.
        result.Lac = "";
        result.CellId = "";
        return result;
    }
    Reply.erase(0, second + 1);
    const size_t third = Reply.find(',');
    if (third != std::string::npos) {
        result.Lac = Reply.substr(0, third);
        Reply.erase(0, third + 1);
    }
    result.CellId = Reply;
    return result;
}

std::string ParseOperator(std::string Reply)
{
    DropThroughComma(Reply);
    DropThroughComma(Reply);
    return Reply;
}

std::optional<std::string> ParseSignalDbm(std::string_view Reply)
{
    const size_t comma = Reply.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> level = ParseNumber(Reply.substr(0, comma));
    // A level that cannot be used gives an empty text, which differs from absent: 99 clears the
    // shown value, a reply without a comma does not count as an answer.
    if (!level || *level >= 32)
        return std::string();
    // Level 0 gives -113 dBm and each step adds 2, up to -51 dBm at 31.
    return std::to_string(2 * *level - 113) + " dBm";
}

std::optional<std::string> ParseSignalRaw(std::string_view Reply)
{
    const size_t comma = Reply.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    return std::string(Reply.substr(0, comma));
}

std::optional<TBattery> ParseBattery(std::string_view Reply)
{
    const size_t comma = Reply.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    TBattery battery;
    // front() needs a text that is not empty, which the comma found above guarantees.
    battery.PowerSource = Reply.front() == '0' ? "battery" : Reply.front() == '1' ? "AC\\DC" : "unknown";
    battery.Level = std::string(Reply.substr(comma + 1)) + "%";
    return battery;
}

// Location and UnitHex are written only on Ok; UnitHex points into Reply's text and copies
// nothing.
TPhoneResult ParseFirstListed(std::string_view Reply, int32_t& Location, std::string_view& UnitHex)
{
    if (Reply.size() < 5)
        return TPhoneResult::EmptyLocation;
    const size_t lineEnd = Reply.find(AtWire::Cr);
    if (lineEnd == std::string_view::npos)
        return TPhoneResult::BadReply;
    const std::string_view line = Reply.substr(0, lineEnd);
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos)
        return TPhoneResult::BadReply;
    const std::optional<int> location = ParseNumber(line.substr(0, comma));
    if (!location)
        return TPhoneResult::BadReply;
    Location = *location;
    UnitHex = Reply.substr(lineEnd + 1);
    // The last unit has no CR after it, as the reader trimmed it; find then gives npos and the
    // rest is taken whole.
    UnitHex = UnitHex.substr(0, UnitHex.find(AtWire::Cr));
    return TPhoneResult::Ok;
}

TPhoneResult ParseListed(std::string_view Reply, std::vector<TListedUnit>& Units)
{
    // A further message starts with "\r+CMGL: "; only the first one lost its prefix in the reader.
    const std::string next = AtWire::Cr + EchoPrefix(AtWire::ListAll);
    Units.clear();
    while (true) {
        TListedUnit unit;
        if (const TPhoneResult result = ParseFirstListed(Reply, unit.Location, unit.Hex); result != TPhoneResult::Ok)
            return result;
        Units.push_back(unit);
        // Cuts up to the end of the unit, found from its view into the same text. In
        // "1,1,,2\rAABB\r+CMGL: 2,..." that is 11 characters, then 8 for the separator, leaving
        // "2,...". Each round removes at least a header line, so the loop ends.
        Reply.remove_prefix(static_cast<size_t>(unit.Hex.data() + unit.Hex.size() - Reply.data()));
        if (!Reply.starts_with(next))
            return TPhoneResult::Ok;
        Reply.remove_prefix(next.size());
    }
}

const char* SimStateName(TSimState State)
{
    switch (State) {
    case TSimState::Ready: return "ready";
    case TSimState::Pin: return "PIN";
    case TSimState::Puk: return "PUK";
    case TSimState::Other: return "other";
    }
    return "?";
}

TSimState ParseSimState(std::string_view Reply)
{
    // Whole texts are compared, since a prefix test would take "SIM PIN2" for "SIM PIN".
    if (Reply == AtWire::SimReady)
        return TSimState::Ready;
    if (Reply == AtWire::SimPin)
        return TSimState::Pin;
    if (Reply == AtWire::SimPuk)
        return TSimState::Puk;
    return TSimState::Other;
}

std::vector<std::string> ParseStorages(std::string_view Reply)
{
    std::vector<std::string> storages;
    for (size_t open = Reply.find('"'); open != std::string_view::npos; open = Reply.find('"', open)) {
        const size_t close = Reply.find('"', open + 1);
        if (close == std::string_view::npos)
            break;
        storages.emplace_back(Reply.substr(open + 1, close - open - 1));
        // Continues behind the closing quote, which would otherwise be taken for the next opening
        // one. The counts between the fields are skipped by the search.
        open = close + 1;
    }
    return storages;
}

std::optional<int> ParseSubmitReference(std::string_view Reply)
{
    const std::optional<int> reference = ParseNumber(Reply.substr(0, Reply.find(',')));
    // The message reference is one octet, so 256 or a negative number is refused.
    if (!reference || *reference < 0 || *reference > 255)
        return std::nullopt;
    return reference;
}
