#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "phone/PhoneResult.h"

// AT replies as values: the reply reader's state machine and the parsers of the information
// texts. No port here.

// What one AT exchange gives.
enum class TAtExchange : int {
    Reply = 0,      // a reply with its information text
    EmptyReply = 1, // "OK" without any text
    ErrorReply = 2, // "ERROR", "+CME ERROR" or "+CMS ERROR": its text or number
    NoLink = 3,     // no answer, or a reply too long
    Timeout = 4,    // port failure, terminating worker, or ExchangeLock not obtained (nothing sent)
};

const char* AtExchangeName(TAtExchange Exchange);

// "+CREG: " for "+CREG?", "+CMGL: " for "+CMGL=4", "E0: " for "E0": the command up to its
// first "=" or "?", then ": ".
std::string EchoPrefix(std::string_view Command);

// Collects one reply byte by byte (line feeds dropped) and tells when it is complete.
//   "\r\nSIEMENS\r\n\r\nOK\r\n" to "+CGMI"       -> Reply, "SIEMENS"
//   "\r\n+CSQ: 17,99\r\n\r\nOK\r\n" to "+CSQ"    -> Reply, "17,99"
//   "\r\nOK\r\n"                                -> EmptyReply, ""
//   "\r\n+CMS ERROR: 500\r\n" to a submit        -> ErrorReply, "500"
//   16383 bytes without an end                   -> NoLink
class TAtReplyReader {
public:
    static constexpr size_t MaxStored = 16383;

    enum class TState {
        Start,     // before the echo prefix
        Info,      // after the echo prefix: the information text
        ErrorCode, // after "+CME ERROR" / "+CMS ERROR": its number up to CR
    };

    explicit TAtReplyReader(std::string Prefix);

    // True once the reply is complete; Result and Reply then hold it.
    bool Feed(uint8_t Byte);
    TAtExchange Result() const { return Outcome; }
    const std::string& Reply() const { return Text; }
    TState State() const { return Current; }

private:
    bool Finish(TAtExchange Result, size_t DropAtEnd);
    bool EndsWith(std::string_view Tail) const;

    std::string Prefix;
    std::string Buffer;
    TState Current = TState::Start;
    TAtExchange Outcome = TAtExchange::Reply;
    std::string Text;
};

const char* AtReplyStateName(TAtReplyReader::TState State);

// "+CREG?" replies: "0,1" and "2,5,\"00C3\",\"1A2B\"". Status is the registration text of
// the character after the first comma, absent when that character is unknown. Without a
// second comma Lac and CellId are both cleared; with a second but no third comma only CellId
// is set ("2,1,\"00C3\"" gives CellId "\"00C3\"" and leaves Lac absent). Quotes stay.
// An absent field keeps the value it had.
struct TRegistration {
    std::optional<std::string> Status;
    std::optional<std::string> Lac;
    std::optional<std::string> CellId;
};
TRegistration ParseRegistration(std::string Reply);

// "+COPS?" reply "0,0,\"MTS-RUS\"" -> "\"MTS-RUS\"": the text after the second comma.
std::string ParseOperator(std::string Reply);

// "+CSQ" reply "17,99" -> "-79 dBm"; 32 and above or not a number -> ""; no comma -> absent.
std::optional<std::string> ParseSignalDbm(std::string_view Reply);
// "+CSQ" reply "17,99" -> "17" (the raw number); no comma -> absent.
std::optional<std::string> ParseSignalRaw(std::string_view Reply);

// "+CBC" reply "0,85" -> {"battery", "85%"}; "1,100" -> {"AC\\DC", "100%"}; no comma -> absent.
struct TBattery {
    std::string PowerSource;
    std::string Level;
};
std::optional<TBattery> ParseBattery(std::string_view Reply);

// "+CMGL=4" reply without its first prefix: "1,1,,24\r0791...\r+CMGL: 2,..." gives the first
// message's location and the hex text of its transfer unit (up to the next CR). Returns
// Ok, EmptyLocation (a reply shorter than 5 characters) or BadReply (no CR after the first
// line, no comma in it, or a location that is no number).
TPhoneResult ParseFirstListed(std::string_view Reply, int32_t& Location, std::string_view& UnitHex);

// Every message of that reply in the order listed: "1,1,,2\rAABB\r+CMGL: 2,1,,2\rCCDD" gives
// {1, "AABB"} and {2, "CCDD"}. Stops at the first message that does not read, giving what
// ParseFirstListed gave for it (EmptyLocation, BadReply) with the messages before it; else Ok.
struct TListedUnit {
    int32_t Location = 0;
    std::string_view Hex;
};
TPhoneResult ParseListed(std::string_view Reply, std::vector<TListedUnit>& Units);

// "+CMGS=" reply "17" or "17,\"05011512\"": the message reference 0..255 the phone gave the
// submit; absent when the reply does not start with one.
std::optional<int> ParseSubmitReference(std::string_view Reply);

// "+CPIN?" answers: "READY", "SIM PIN" and "SIM PUK"; any other ("SIM PIN2", "PH-SIM PIN")
// is Other.
enum class TSimState { Ready, Pin, Puk, Other };
const char* SimStateName(TSimState State);
TSimState ParseSimState(std::string_view Reply);

// "+CPMS?" answer "\"ME\",0,23,\"ME\",0,23,\"SM\",0,20" -> {"ME", "ME", "SM"}: the quoted
// fields in order (the storages read, written and received into).
std::vector<std::string> ParseStorages(std::string_view Reply);
