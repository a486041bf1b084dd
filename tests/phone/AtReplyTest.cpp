/*
 * Feeds byte strings to TAtReplyReader and reply strings to the parsers, with no phone or port
 * involved. Read drives the reader byte by byte until it reports the end, and the tables compare
 * the result, the text and the number of bytes taken. The text the reader gives, without its
 * prefix and line feeds but with the inner CRs, is the form the parser tests take as input. For
 * parsers that may leave a field alone, the two Shown overloads bring the optional value and the
 * table entry to the same text.
 */
#include <gtest/gtest.h>

#include <string>

#include "phone/at/AtReply.h"
#include "phone/PhoneResult.h"

namespace {

// If the bytes run out before the reply is complete, Done stays false and Result and Reply keep
// these defaults.
struct TReaderOutcome {
    bool Done = false;
    TAtExchange Result = TAtExchange::Timeout; // the reader never gives it
    std::string Reply;
    size_t BytesUsed = 0;
};

// Command serves to make the prefix and is not fed; a case that wants an echo has to put it into
// Bytes. Result and reply are read once Feed has returned true, and the byte that completed the
// reply is counted.
TReaderOutcome Read(const std::string& Command, const std::string& Bytes)
{
    TAtReplyReader reader(EchoPrefix(Command));
    TReaderOutcome outcome;
    for (char c : Bytes) {
        ++outcome.BytesUsed;
        if (reader.Feed(static_cast<uint8_t>(c))) {
            outcome.Done = true;
            outcome.Result = reader.Result();
            outcome.Reply = reader.Reply();
            break;
        }
    }
    return outcome;
}

// An absent value (the field keeps what it had) shows as "(unchanged)".
std::string Shown(const std::optional<std::string>& Value)
{
    return Value ? *Value : "(unchanged)";
}

// Table entries use nullptr for unchanged and "" for cleared. Without this overload a null pointer
// would convert to an optional holding a std::string built from null, which is undefined.
std::string Shown(const char* Expected)
{
    return Expected ? Expected : "(unchanged)";
}

// The name is cut at the first '?' or '=' and ": " is added, so arguments and the unit after
// "+CMGS=23\r" drop out. "E0: " does not occur in the echo "ATE0", which is why that echo remains
// as the reply.
TEST(AtReply, EchoPrefix)
{
    EXPECT_EQ(EchoPrefix("+CREG?"), "+CREG: ");
    EXPECT_EQ(EchoPrefix("+CMGL=4"), "+CMGL: ");
    EXPECT_EQ(EchoPrefix("+CMGS=23\r0011"), "+CMGS: ");
    EXPECT_EQ(EchoPrefix("E0"), "E0: ");
    EXPECT_EQ(EchoPrefix("+X?=1"), "+X: ");
}

// A bare OK is EmptyReply, but a prefix with nothing after it is a Reply with empty text. In a
// list just the first "+CMGL: " is removed; the later ones stay, and ParseListed finds the next
// entries by them. CRs inside the text stay, while those before the closing OK or ERROR go. After
// "+CMS ERROR" the ": " is skipped as a whole, so a blank without a colon is kept, as in " 7".
TEST(AtReply, ReaderTable)
{
    const struct {
        const char* Name;
        const char* Command;
        std::string Bytes;
        TAtExchange Result;
        const char* Reply;
    } cases[] = {
        {"maker name, echo off", "+CGMI", "\r\nSIEMENS\r\n\r\nOK\r\n", TAtExchange::Reply, "SIEMENS"},
        {"echo of E0 is the reply", "E0", "ATE0\r\r\nOK\r\n", TAtExchange::Reply, "ATE0"},
        {"echo kept before an unprefixed reply", "+CGMI", "AT+CGMI\r\r\nSIEMENS\r\n\r\nOK\r\n", TAtExchange::Reply,
         "AT+CGMI\r\rSIEMENS"},
        {"prefixed reply", "+CSQ", "\r\n+CSQ: 17,99\r\n\r\nOK\r\n", TAtExchange::Reply, "17,99"},
        {"prefixed reply after echo", "+CREG?", "AT+CREG?\r\r\n+CREG: 0,1\r\n\r\nOK\r\n", TAtExchange::Reply, "0,1"},
        {"bare OK", "+CMGL=4", "\r\nOK\r\n", TAtExchange::EmptyReply, ""},
        {"prefixed but empty", "+CSQ", "\r\n+CSQ: \r\nOK\r\n", TAtExchange::Reply, ""},
        {"multi-line list keeps inner CRs", "+CMGL=4", "\r\n+CMGL: 1,0,,5\r\nAB\r\n+CMGL: 2,0,,5\r\nCD\r\n\r\nOK\r\n",
         TAtExchange::Reply, "1,0,,5\rAB\r+CMGL: 2,0,,5\rCD"},
        {"error", "+CGMI", "\r\nERROR\r\n", TAtExchange::ErrorReply, ""},
        {"text before error", "+CGMI", "\r\nbusy\r\nERROR\r\n", TAtExchange::ErrorReply, "busy"},
        {"error after prefix", "+CSQ", "\r\n+CSQ: 1\r\nERROR\r\n", TAtExchange::ErrorReply, "1"},
        {"cms error number", "+CMGS=5\r00", " \r\n+CMS ERROR: 500\r\n", TAtExchange::ErrorReply, "500"},
        {"cme error number", "+CGMI", "\r\n+CME ERROR: 10\r\n", TAtExchange::ErrorReply, "10"},
        {"cms error without colon", "+CMGS=5\r00", "\r\n+CMS ERROR 7\r\n", TAtExchange::ErrorReply, " 7"},
        {"submit reference after prompt blank", "+CMGS=5\r00", " \r\n+CMGS: 17\r\n\r\nOK\r\n", TAtExchange::Reply,
         "17"},
        {"OK inside info text is not the end", "+COPS?", "\r\n+COPS: 0,0,\"BOOK\"\r\n\r\nOK\r\n", TAtExchange::Reply,
         "0,0,\"BOOK\""},
        {"line feeds only dropped", "+CGMI", "\n\n\nX\n\nOK\r", TAtExchange::Reply, "X"},
    };
    for (const auto& c : cases) {
        const TReaderOutcome outcome = Read(c.Command, c.Bytes);
        EXPECT_TRUE(outcome.Done) << c.Name;
        EXPECT_EQ(outcome.Result, c.Result) << c.Name << ": " << AtExchangeName(outcome.Result);
        EXPECT_EQ(outcome.Reply, c.Reply) << c.Name;
        // The reply ends at its last CR; a final line feed waits in the port, and the next
        // exchange drops it.
        const size_t used = c.Bytes.size() - (c.Bytes.ends_with('\n') ? 1 : 0);
        // For a bare OK, "\r\nOK\r\n", that is 5 of the 6 bytes.
        EXPECT_EQ(outcome.BytesUsed, used) << c.Name;
    }
}

// Both inputs stop in the middle of a reply, so Feed's return value is not needed and State()
// shows where the reader waits: for the error number, or for text after the matched prefix.
TEST(AtReply, ReaderStates)
{
    TAtReplyReader reader(EchoPrefix("+CMGS=1\r00"));
    for (char c : std::string("\r\n+CMS ERROR"))
        reader.Feed(static_cast<uint8_t>(c));
    EXPECT_STREQ(AtReplyStateName(reader.State()), "error code");
    TAtReplyReader info(EchoPrefix("+CSQ"));
    for (char c : std::string("\r\n+CSQ: "))
        info.Feed(static_cast<uint8_t>(c));
    EXPECT_STREQ(AtReplyStateName(info.State()), "info");
}

// 16383 stored bytes end the exchange as unanswered; one fewer still takes the OK.
TEST(AtReply, StoredByteLimit)
{
    // 16378 letters and the 4 bytes of "\rOK\r" make 16382, one below the limit; those 4 are not
    // part of the reply.
    const std::string under = std::string(TAtReplyReader::MaxStored - 5, 'x') + "\rOK\r";
    ASSERT_EQ(under.size(), 16382u);
    TReaderOutcome outcome = Read("+CGMI", under);
    EXPECT_EQ(outcome.Result, TAtExchange::Reply);
    EXPECT_EQ(outcome.Reply.size(), 16378u);

    // One letter more makes the closing CR the 16383rd stored byte. The limit wins over the
    // completed OK, and the exchange ends as NoLink.
    const std::string at = std::string(TAtReplyReader::MaxStored - 4, 'x') + "\rOK\r";
    outcome = Read("+CGMI", at);
    EXPECT_TRUE(outcome.Done);
    EXPECT_EQ(outcome.Result, TAtExchange::NoLink);
    EXPECT_EQ(outcome.BytesUsed, 16383u);

    // Line feeds are not stored, so they do not count.
    const std::string feeds = std::string(100, '\n') + under;
    EXPECT_EQ(Read("+CGMI", feeds).Result, TAtExchange::Reply);

    // The count starts again after the echo prefix.
    const std::string afterPrefix = std::string(10000, 'e') + "+CSQ: " + std::string(16000, 'x') + "\rOK\r";
    // The input is 26011 bytes long, but 10007 up to the end of the prefix and 16004 after it each
    // stay below the limit.
    EXPECT_EQ(Read("+CSQ", afterPrefix).Result, TAtExchange::Reply);
}

// A single field is the status; with more, the status is the second. The last code goes to the
// cell, so with three fields "00C3" becomes CellId and Lac is left unchanged. With no codes both
// are cleared, even when the status is not in the table and is itself left alone.
TEST(AtReply, Registration)
{
    const struct {
        const char* Name;
        const char* Reply;
        const char* Status; // nullptr: unchanged
        const char* Lac;
        const char* CellId;
    } cases[] = {
        {"registered, no codes", "0,1", "Checked in", "", ""},
        {"roaming with codes", "2,5,\"00C3\",\"1A2B\"", "Registered, roaming", "\"00C3\"", "\"1A2B\""},
        {"not seeking", "0,0", "Not checked in, not seeking", "", ""},
        {"seeking", "1,2", "Not checked in, but seeking a network", "", ""},
        {"denied", "0,3", "Check-in denied by network", "", ""},
        {"unknown", "0,4", "Unknown", "", ""},
        {"status out of table", "0,9", nullptr, "", ""},
        {"bare status", "1", "Checked in", "", ""},
        {"empty", "", nullptr, "", ""},
        {"two codes only cell", "2,1,\"00C3\"", "Checked in", nullptr, "\"00C3\""},
    };
    for (const auto& c : cases) {
        const TRegistration r = ParseRegistration(c.Reply);
        EXPECT_EQ(Shown(r.Status), Shown(c.Status)) << c.Name;
        EXPECT_EQ(Shown(r.Lac), Shown(c.Lac)) << c.Name;
        EXPECT_EQ(Shown(r.CellId), Shown(c.CellId)) << c.Name;
    }
}

TEST(AtReply, OperatorSignalBattery)
{
    // The operator is the last field and keeps its quotes; a reply of one field is returned whole.
    EXPECT_EQ(ParseOperator("0,0,\"MTS-RUS\""), "\"MTS-RUS\"");
    EXPECT_EQ(ParseOperator("0,2,\"25001\""), "\"25001\"");
    EXPECT_EQ(ParseOperator("0"), "0");

    // Levels 0 to 31 give 2 * n - 113 dBm, so 31 is -51. Another first field, a number or not,
    // clears the dBm text, while the raw value passes it on unchecked. Without a comma neither
    // value changes.
    const struct {
        const char* Reply;
        const char* Dbm; // nullptr: unchanged
        const char* Raw;
    } signals[] = {
        {"31,99", "-51 dBm", "31"}, {"0,0", "-113 dBm", "0"}, {"17,99", "-79 dBm", "17"}, {"32,99", "", "32"},
        {"99,99", "", "99"},        {"x,1", "", "x"},         {",1", "", ""},             {"17", nullptr, nullptr},
    };
    for (const auto& c : signals) {
        EXPECT_EQ(Shown(ParseSignalDbm(c.Reply)), Shown(c.Dbm)) << c.Reply;
        EXPECT_EQ(Shown(ParseSignalRaw(c.Reply)), Shown(c.Raw)) << c.Reply;
    }

    // The comma is required here too: "100" gives no battery value at all, so source and level
    // both stay. A source other than 0 or 1 is "unknown", and its level is still taken.
    const struct {
        const char* Reply;
        const char* Source; // nullptr: unchanged
        const char* Level;
    } batteries[] = {
        {"0,85", "battery", "85%"}, {"1,100", "AC\\DC", "100%"}, {"2,50", "unknown", "50%"}, {"100", nullptr, nullptr},
    };
    for (const auto& c : batteries) {
        const auto battery = ParseBattery(c.Reply);
        EXPECT_EQ(Shown(battery ? std::optional(battery->PowerSource) : std::nullopt), Shown(c.Source)) << c.Reply;
        EXPECT_EQ(Shown(battery ? std::optional(battery->Level) : std::nullopt), Shown(c.Level)) << c.Reply;
    }
}

// A reference has to fit one octet, so 255 passes and 256 does not. A leading blank is skipped and
// text after the comma is ignored.
TEST(AtReply, SubmitReference)
{
    const struct {
        const char* Reply;
        std::optional<int> Reference;
    } cases[] = {
        {"17", 17}, {"0", 0}, {"255", 255}, {"256", std::nullopt}, {"-1", std::nullopt},
        {"17,\"05011512\"", 17}, {" 9", 9}, {"", std::nullopt}, {"OK", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSubmitReference(c.Reply), c.Reference) << c.Reply;
}

// The location is the number before the first comma, and the unit runs from the first CR to the
// next one or the end. The length in the line is not held against the unit: "ab" is one octet
// where the line says 2. A reply under 5 characters counts as nothing stored, even with commas in
// it.
TEST(AtReply, FirstListedMessage)
{
    const struct {
        const char* Name;
        const char* Reply;
        TPhoneResult Result;
        int Location;
        const char* Unit;
    } cases[] = {
        {"one message", "3,0,,5\r0001020304", TPhoneResult::Ok, 3, "0001020304"},
        {"first of two", "1,1,,2\rAABB\r+CMGL: 2,1,,2\rCCDD", TPhoneResult::Ok, 1, "AABB"},
        {"alpha field", "12,1,\"x\",2\rab", TPhoneResult::Ok, 12, "ab"},
        {"shorter than 5", "1,0,", TPhoneResult::EmptyLocation, -1, ""},
        {"no line end", "1,0,,5 0001", TPhoneResult::BadReply, -1, ""},
        {"first line without comma", "1 0 5\r0001", TPhoneResult::BadReply, -1, ""},
        {"location not a number", "x,0,,5\r0001", TPhoneResult::BadReply, -1, ""},
        {"empty unit", "4,0,,0\r", TPhoneResult::Ok, 4, ""},
    };
    for (const auto& c : cases) {
        // The -1 and the empty view show that a failed parse writes neither output.
        int32_t location = -1;
        std::string_view unit;
        EXPECT_EQ(ParseFirstListed(c.Reply, location, unit), c.Result) << c.Name;
        EXPECT_EQ(location, c.Location) << c.Name;
        EXPECT_EQ(unit, c.Unit) << c.Name;
    }
}

// Parsing stops at the first bad entry and does not skip to a later good one, but the units
// already read stay in the vector along with BadReply. Text after a unit that does not begin with
// "+CMGL: " ends the list without an error.
TEST(AtReply, EveryListedMessage)
{
    const struct {
        const char* Name;
        const char* Reply;
        TPhoneResult Result;
        std::vector<std::pair<int, std::string>> Units;
    } cases[] = {
        {"one", "3,0,,5\r0001020304", TPhoneResult::Ok, {{3, "0001020304"}}},
        {"three", "1,1,,2\rAABB\r+CMGL: 2,1,,2\rCCDD\r+CMGL: 7,0,,1\rEE", TPhoneResult::Ok,
         {{1, "AABB"}, {2, "CCDD"}, {7, "EE"}}},
        {"a bad second one", "1,1,,2\rAABB\r+CMGL: x,1,,2\rCCDD", TPhoneResult::BadReply, {{1, "AABB"}}},
        {"a bad first one", "x,1,,2\rAABB\r+CMGL: 2,1,,2\rCCDD", TPhoneResult::BadReply, {}},
        {"none", "", TPhoneResult::EmptyLocation, {}},
        {"text after the last", "1,1,,2\rAABB\rOK", TPhoneResult::Ok, {{1, "AABB"}}},
    };
    for (const auto& c : cases) {
        std::vector<TListedUnit> units;
        EXPECT_EQ(ParseListed(c.Reply, units), c.Result) << c.Name;
        std::vector<std::pair<int, std::string>> got;
        for (const TListedUnit& unit : units)
            got.emplace_back(unit.Location, std::string(unit.Hex));
        EXPECT_EQ(got, c.Units) << c.Name;
    }
}

} // namespace
