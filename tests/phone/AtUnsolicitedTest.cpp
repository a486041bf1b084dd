// The pieces that read a modem's lines: unsolicited line recognition, the filter in front of
// the reply reader, and the "+CPIN?" and "+CPMS?" answers.
#include <gtest/gtest.h>

#include "phone/at/AtReply.h"
#include "phone/at/AtUnsolicited.h"

namespace {

TEST(AtUnsolicited, ClassifyLine)
{
    const struct {
        const char* Line;
        TUnsolicited Kind;
    } cases[] = {
        {"+CMTI: \"SM\",3", TUnsolicited::NewMessage},
        {"+CMTI: \"ME\",12", TUnsolicited::NewMessage},
        {"+CREG: 1", TUnsolicited::Registration},
        {"+CREG: 5,\"00C3\",\"1A2B\"", TUnsolicited::Registration},
        {"+CREG:1", TUnsolicited::Registration},
        {"+CREG: 2,1,\"00C3\",\"1A2B\"", TUnsolicited::None}, // the "+CREG?" answer
        {"+CREG: 0,1", TUnsolicited::None},
        {"^RSSI: 17", TUnsolicited::SignalLevel},
        {"RING", TUnsolicited::Ring},
        {"RINGING", TUnsolicited::None},
        {"+CDS: 25", TUnsolicited::StatusReport},
        {"+CMGS: 17", TUnsolicited::None},
        {"+CMGL: 1,0,,24", TUnsolicited::None},
        {"OK", TUnsolicited::None},
        {"", TUnsolicited::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyLine(c.Line), c.Kind) << c.Line << " as " << UnsolicitedName(ClassifyLine(c.Line));
}

struct TReadReply {
    TAtExchange Result;
    std::string Text;
    size_t Used; // bytes fed until the reply was complete
    std::vector<std::string> ReportUnits;
};

// Feeds Bytes through the filter into a reader until the reply is complete.
TReadReply Read(const std::string& Prefix, const std::string& Bytes)
{
    TAtReplyReader reader(Prefix);
    TUnsolicitedFilter filter;
    for (size_t i = 0; i < Bytes.size(); ++i)
        for (char kept : filter.Feed(static_cast<uint8_t>(Bytes[i])))
            if (reader.Feed(static_cast<uint8_t>(kept)))
                return {reader.Result(), reader.Reply(), i + 1, filter.TakeReportUnits()};
    return {TAtExchange::NoLink, "", Bytes.size(), filter.TakeReportUnits()};
}

// Every unsolicited line at every line boundary of every reply form leaves the reply as it
// was without it: the same result and text, and the reply still ends where it ended. A
// status report's unit read on the way is kept, once.
TEST(AtUnsolicited, FilterLeavesEveryReplyAsItWas)
{
    const struct {
        const char* Command;
        std::string Reply;
    } replies[] = {
        {"+CSQ", "\r\n+CSQ: 17,99\r\n\r\nOK\r\n"},
        {"+CGMI", "\r\nSIEMENS\r\n\r\nOK\r\n"},
        {"+CMGD=1", "\r\nOK\r\n"},
        {"+CMGS=23", "\r\n+CMGS: 17\r\n\r\nOK\r\n"},
        {"+CMGS=23", "\r\n+CMS ERROR: 304\r\n"},
        {"+CPIN?", "\r\n+CME ERROR: 14\r\n"},
        {"+CREG?", "\r\n+CREG: 2,1,\"00C3\",\"1A2B\"\r\n\r\nOK\r\n"},
        {"+CMGL=4", "\r\n+CMGL: 1,0,,24\r\n0791AA\r\n+CMGL: 2,0,,24\r\n0791BB\r\n\r\nOK\r\n"},
        {"+COPS?", "\r\nERROR\r\n"},
    };
    const std::string noise[] = {
        "\r\n+CMTI: \"SM\",1\r\n", "\r\n+CREG: 1\r\n", "\r\n+CREG: 5,\"00C3\",\"1A2B\"\r\n", "\r\n^RSSI: 17\r\n",
        "\r\nRING\r\n",            "\r\n+CDS: 25\r\n0791AA06E7\r\n",
    };
    for (const auto& r : replies) {
        const std::string prefix = EchoPrefix(r.Command);
        const TReadReply clean = Read(prefix, r.Reply);
        ASSERT_NE(clean.Result, TAtExchange::NoLink) << r.Reply;
        std::vector<size_t> cuts = {0}; // the line boundaries: the start and after each CR LF
        for (size_t at = r.Reply.find("\r\n"); at != std::string::npos; at = r.Reply.find("\r\n", at + 2))
            cuts.push_back(at + 2);
        for (const std::string& line : noise)
            for (const size_t cut : cuts) {
                const std::string noisy = r.Reply.substr(0, cut) + line + r.Reply.substr(cut);
                const TReadReply read = Read(prefix, noisy);
                const std::string where = std::string(r.Command) + " with " + line + " at " + std::to_string(cut);
                EXPECT_EQ(read.Result, clean.Result) << where;
                EXPECT_EQ(read.Text, clean.Text) << where;
                EXPECT_EQ(read.Used, cut < clean.Used ? clean.Used + line.size() : clean.Used) << where;
                const bool report = line.starts_with("\r\n+CDS:") && cut < clean.Used;
                EXPECT_EQ(read.ReportUnits, report ? std::vector<std::string>{"0791AA06E7"} : std::vector<std::string>{})
                    << where;
            }
    }
}

TEST(AtUnsolicited, ALineWithoutEndStillReachesTheReadersLimit)
{
    EXPECT_EQ(Read("+CSQ: ", std::string(TAtReplyReader::MaxStored + 10, 'x')).Result, TAtExchange::NoLink);
}

TEST(AtReply, SimStateAndStorages)
{
    const struct {
        const char* Reply;
        TSimState State;
    } states[] = {
        {"READY", TSimState::Ready},     {"SIM PIN", TSimState::Pin},     {"SIM PUK", TSimState::Puk},
        {"SIM PIN2", TSimState::Other},  {"PH-SIM PIN", TSimState::Other}, {"", TSimState::Other},
    };
    for (const auto& c : states)
        EXPECT_EQ(ParseSimState(c.Reply), c.State) << c.Reply << " as " << SimStateName(ParseSimState(c.Reply));
    EXPECT_EQ(ParseStorages("\"ME\",0,23,\"ME\",0,23,\"SM\",0,20"), (std::vector<std::string>{"ME", "ME", "SM"}));
    EXPECT_EQ(ParseStorages("\"SM\",3,20"), (std::vector<std::string>{"SM"}));
    EXPECT_EQ(ParseStorages("20,20,20"), (std::vector<std::string>{}));
    EXPECT_EQ(ParseStorages("\"SM"), (std::vector<std::string>{}));
}

} // namespace
