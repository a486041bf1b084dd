// SendSms through a real AT phone (qarn-phonesim on a pseudo-terminal): the alphabet, the
// split into parts, one reference per text, the per-part results and the pauses.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "tests/support/PhoneFixture.h"
#include "tests/support/PhoneSimProcess.h"
#include "phone/Phone.h"
#include "phone/PlannedText.h"
#include "sms/QueueParts.h"
#include "sms/SmsPdu.h"
#include "sms/SmsMessage.h"
#include "platform/Clock.h"
#include "text/Cp1251.h"

namespace {

// What a submitted unit says about its split: the coding octet, the header and the
// user-data length (septets for 7-bit, octets otherwise).
struct TSubmitted {
    // 0x00 for the 7-bit alphabet, 0x08 for UCS2. It decides whether Udl counts septets or octets.
    uint8_t Dcs = 0;
    std::vector<uint8_t> Udh; // with its length octet
    // Includes the header: 140 characters after a concatenation header give 147.
    int Udl = 0;
};

// Layout: SMSC field, first octet, reference, destination (digit count, type, digits),
// protocol, coding, relative validity, user-data length, user data.
TSubmitted ParseSubmit(const std::string& Hex)
{
    const std::vector<uint8_t> pdu = HexToOctets(Hex).Value();
    size_t at = pdu.at(0) + 1u;
    const uint8_t first = pdu.at(at++);
    ++at;                                     // message reference
    at += 1 + 1 + (pdu.at(at) + 1u) / 2;      // destination
    ++at;                                     // protocol
    TSubmitted out;
    out.Dcs = pdu.at(at++);
    if ((first & 0x18) == 0x10)
        ++at;                                 // relative validity
    out.Udl = pdu.at(at++);
    if ((first & 0x40) != 0)
        out.Udh.assign(pdu.begin() + static_cast<long>(at), pdu.begin() + static_cast<long>(at + pdu.at(at) + 1u));
    return out;
}

// Only lines ended by a newline count, so text after the last one is dropped, and an empty outbox
// gives no units.
std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = Text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(Text.substr(start, end - start));
    return lines;
}

// Shortens the pause after each part to 10 ms for both families, so that tests with many parts run
// quickly. The test of the pauses puts the defaults back.
TPhoneLimits QuickLimits()
{
    TPhoneLimits limits = AnsweringLimits();
    limits.Send.SiemensPartPauseMs = 10;
    limits.Send.NokiaPartPauseMs = 10;
    return limits;
}

// Runs a simulator process behind dev/COM1 and a TPhone that talks to it. The members are
// destroyed in reverse order, so the phone closes its port before the simulator ends, and the
// directory goes last.
class SendSms : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(DevDir());
    }

    std::string DevDir() const { return Home.Path() + "dev/"; }

    // The simulator must be up before the phone opens, since it provides COM1. Mode goes to the
    // simulator and also selects the phone's protocol, so the two sides cannot disagree.
    TPhone& Open(const std::string& Mode, const TPhoneLimits& Limits = QuickLimits())
    {
        Sim = std::make_unique<TPhoneSimProcess>(Home.Path() + "dev/COM1",
                                                 std::vector<std::string>{"--mode", Mode, "--outbox", Outbox()});
        Phone = std::make_unique<TPhone>(Mode == "nokia" ? TPhoneFamily::NokiaFrames : TPhoneFamily::SiemensAt, Limits);
        EXPECT_TRUE(Phone->OpenPort(DevDir(), "COM1 baud=19200")) << Cp1251ToUtf8(Phone->LastError.Get());
        return *Phone;
    }

    std::string Outbox() const { return Home.Path() + "outbox.txt"; }
    // Reads the whole outbox each time, so units from earlier texts in the same test are still in
    // the list and callers index past them.
    std::vector<std::string> Submitted() const { return Lines(ReadTextFile(Outbox())); }

    TTempDir Home;
    std::unique_ptr<TPhoneSimProcess> Sim;
    std::unique_ptr<TPhone> Phone;
};

struct TSplitCase {
    const char* Name;
    std::u16string Text;
    uint8_t Dcs;
    std::vector<int> PartLengths; // user-data length of each part, header left out
};

// A 7-bit text is cut every 140 characters and a UCS2 text every 65, whether or not a header is
// needed. With the header that makes 147 septets or 136 octets, within the limits of 160 and 140.
std::vector<TSplitCase> SplitCases()
{
    const std::u16string cyr65(65, u'\u0416');
    std::u16string oneCyrIn100(100, u'a');
    // One character outside the 7-bit alphabet turns the whole text into UCS2: 100 characters
    // become 65 and 35, or 130 and 70 octets.
    oneCyrIn100[50] = u'\u0416';
    return {
        {"140 ASCII in one", std::u16string(140, u'a'), 0x00, {140}},
        {"141 ASCII in 140 and 1", std::u16string(141, u'a'), 0x00, {140, 1}},
        {"65 Cyrillic in one UCS2", cyr65, 0x08, {130}},
        {"66 Cyrillic in 65 and 1", cyr65 + u'\u0416', 0x08, {130, 2}},
        {"one Cyrillic makes 100 UCS2: 65 and 35", oneCyrIn100, 0x08, {130, 70}},
        {"281 ASCII in three", std::u16string(281, u'a'), 0x00, {140, 140, 1}},
    };
}

TEST_F(SendSms, SplitsByAlphabetWithOneReferencePerText)
{
    TPhone& phone = Open("siemens");
    size_t seen = 0;
    uint32_t text = 0;
    for (const TSplitCase& c : SplitCases()) {
        SCOPED_TRACE(c.Name);
        TOutgoingText sms;
        sms.Number = "+79021234567";
        sms.Text = c.Text;
        ASSERT_EQ(phone.SendSms(sms), TPhoneResult::Ok) << sms.Result;
        EXPECT_FALSE(phone.Link.Now().Sending);
        EXPECT_EQ(phone.RefCounter.load(), ++text);
        const std::vector<std::string> units = Submitted();
        ASSERT_EQ(units.size(), seen + c.PartLengths.size());
        EXPECT_EQ(sms.Parts, static_cast<int32_t>(c.PartLengths.size()));
        std::string result;
        for (size_t k = 0; k < c.PartLengths.size(); ++k) {
            const TSubmitted part = ParseSubmit(units[seen + k]);
            EXPECT_EQ(part.Dcs, c.Dcs);
            if (c.PartLengths.size() == 1) {
                EXPECT_TRUE(part.Udh.empty());
                EXPECT_EQ(part.Udl, c.PartLengths[k]);
                continue;
            }
            const uint8_t ref = static_cast<uint8_t>(text - 1);
            const std::vector<uint8_t> udh = {5, 0, 3, ref, static_cast<uint8_t>(c.PartLengths.size()),
                                              static_cast<uint8_t>(k + 1)};
            EXPECT_EQ(part.Udh, udh);
            EXPECT_EQ(part.Udl, c.PartLengths[k] + (c.Dcs == 0 ? 7 : 6));
        }
        // Single parts give the bare reference, parts "1:r,2:r,"; the simulator counts from 1.
        EXPECT_EQ(sms.Result.find(':') == std::string::npos, c.PartLengths.size() == 1) << sms.Result;
        if (c.PartLengths.size() > 1) {
            EXPECT_EQ(sms.Result.substr(0, 2), "1:");
        }
        EXPECT_EQ(sms.Result.back() == ',', c.PartLengths.size() > 1);
        seen = units.size();
    }
}

TEST_F(SendSms, ResultsCarryThePhonesReferencesAndEveryPartIsTried)
{
    TPhone& phone = Open("siemens");
    TOutgoingText one;
    one.Text = u"x";
    one.Number = "7";
    ASSERT_EQ(phone.SendSms(one), TPhoneResult::Ok);
    EXPECT_EQ(one.Result, "1");
    TOutgoingText three;
    three.Text = std::u16string(300, u'y');
    three.Number = "7";
    ASSERT_EQ(phone.SendSms(three), TPhoneResult::Ok);
    // 300 characters make parts of 140, 140 and 20. The numbers after the colons are the phone's
    // own references, which continue from the 1 given to the first text.
    EXPECT_EQ(three.Result, "1:2,2:3,3:4,");
}

TEST_F(SendSms, EveryRefusedPartIsTriedAndReported)
{
    Sim = std::make_unique<TPhoneSimProcess>(Home.Path() + "dev/COM1",
                                             std::vector<std::string>{"--cms-error", "38", "--outbox", Outbox()});
    Phone = std::make_unique<TPhone>(TPhoneFamily::SiemensAt, QuickLimits());
    ASSERT_TRUE(Phone->OpenPort(DevDir(), "COM1"));
    TOutgoingText sms;
    sms.Number = "+79021234567";
    sms.Text = std::u16string(141, u'z');
    EXPECT_EQ(Phone->SendSms(sms), TPhoneResult::SubmitFailed);
    // A refused part shows the phone's error code where the reference would be. The second entry
    // proves that sending went on after the first refusal.
    EXPECT_EQ(sms.Result, "1:38,2:38,");
    // The text's reference is used up even though no part was accepted.
    EXPECT_EQ(Phone->RefCounter.load(), 1u);
}

TEST_F(SendSms, AnEarlierRefusedPartFailsTheWholeText)
{
    Sim = std::make_unique<TPhoneSimProcess>(
        Home.Path() + "dev/COM1",
        std::vector<std::string>{"--cms-error", "38", "--cms-error-submits", "1", "--outbox", Outbox()});
    Phone = std::make_unique<TPhone>(TPhoneFamily::SiemensAt, QuickLimits());
    ASSERT_TRUE(Phone->OpenPort(DevDir(), "COM1"));
    TOutgoingText sms;
    sms.Number = "+79021234567";
    sms.Text = std::u16string(141, u'z');
    EXPECT_EQ(Phone->SendSms(sms), TPhoneResult::SubmitFailed) << "part 2 went out, part 1 did not";
    // Part 2 gets reference 1: in the simulator a refused submit does not use up a number.
    EXPECT_EQ(sms.Result, "1:38,2:1,");
}

TEST_F(SendSms, ReferenceIsTheLowByteOfTheCounter)
{
    TPhone& phone = Open("siemens");
    // The header has one octet for the reference. 0x1FF is sent as 0xFF, and the next text, at
    // 0x200, wraps to 0x00.
    phone.RefCounter.store(0x1FF);
    TOutgoingText sms;
    sms.Number = "7";
    sms.Text = std::u16string(141, u'a');
    ASSERT_EQ(phone.SendSms(sms), TPhoneResult::Ok);
    EXPECT_EQ(ParseSubmit(Submitted().at(0)).Udh.at(3), 0xFF);
    sms.Result.clear();
    ASSERT_EQ(phone.SendSms(sms), TPhoneResult::Ok);
    // Each text makes two units, so index 2 is the first part of the second text.
    EXPECT_EQ(ParseSubmit(Submitted().at(2)).Udh.at(3), 0x00);
}

TEST_F(SendSms, NokiaPartsGiveEmptyResults)
{
    TPhone& phone = Open("nokia");
    TOutgoingText sms;
    sms.Number = "+79021234567";
    sms.Text = std::u16string(141, u'n');
    EXPECT_EQ(phone.SendSms(sms), TPhoneResult::Ok);
    // The frame phone's results carry no reference, but the part numbers and commas remain, so the
    // string can be split in the same way for both families.
    EXPECT_EQ(sms.Result, "1:,2:,");
    EXPECT_EQ(sms.Parts, 2);
    EXPECT_EQ(Submitted().size(), 2u);
}

// The full pauses: 800 ms after each part for an AT phone, 400 ms for a frame phone.
TEST_F(SendSms, PausesAfterEveryPartAtFullLength)
{
    for (const std::string mode : {"siemens", "nokia"}) {
        SCOPED_TRACE(mode);
        TPhoneLimits limits = QuickLimits();
        // Puts the default pauses back in place of the 10 ms ones from QuickLimits().
        limits.Send = TSendLimits{};
        TPhone& phone = Open(mode, limits);
        TOutgoingText sms;
        sms.Number = "7";
        sms.Text = std::u16string(141, u'p');
        const int64_t start = NowMs();
        ASSERT_EQ(phone.SendSms(sms), TPhoneResult::Ok);
        // Two parts with a pause after each, the last one included: 2 x 400 ms or 2 x 800 ms.
        // Leaving out the final pause would halve the time and fail.
        EXPECT_GE(NowMs() - start, mode == "nokia" ? 800 : 1600);
        // The phone goes first so that it closes its port while the simulator is still there; both
        // must be gone before the next round takes over COM1.
        Phone.reset();
        Sim.reset();
    }
}

// The queue's send: the given reference on every part, parts already submitted skipped, the
// observer told around each part written, an escape counted as two septets, a refusal stops.
TEST_F(SendSms, PlannedPartsKeepTheirReferenceAndSkipWhatWentOut)
{
    TPhone& phone = Open("siemens");
    TPlannedText text;
    text.Number = "+79021234567";
    text.Plan = PlanQueueParts(std::u16string(152, u'a') + u"\u20AC" + std::u16string(310, u'b')).value();
    ASSERT_EQ(text.Plan.Parts.size(), 4u);
    text.Reference = 0x2A;
    text.Skipped = {true, false, true, false};
    std::vector<std::string> told;
    const TPartObserver observer{
        [&told](int PartNo) { told.push_back("writing " + std::to_string(PartNo)); return true; },
        [&told](int PartNo, TPhoneResult Result, const std::string& Reply, std::optional<int> PhoneRef) {
            told.push_back("written " + std::to_string(PartNo) + " " + PhoneResultName(Result) + " " + Reply + " ref " +
                           std::to_string(PhoneRef.value_or(-1)));
        }};
    ASSERT_EQ(phone.SendPlanned(text, observer), TPhoneResult::Ok);
    EXPECT_FALSE(phone.Link.Now().Sending);
    EXPECT_EQ(told, (std::vector<std::string>{"writing 2", "written 2 ok 1 ref 1", "writing 4", "written 4 ok 2 ref 2"}));
    const std::vector<std::string> units = Submitted();
    ASSERT_EQ(units.size(), 2u);
    const TSubmitted second = ParseSubmit(units[0]);
    EXPECT_EQ(second.Udh, (std::vector<uint8_t>{5, 0, 3, 0x2A, 4, 2}));
    EXPECT_EQ(second.Udl, 7 + 2 + 151) << "the euro sign moved to part 2 and takes two septets";
    EXPECT_EQ(ParseSubmit(units[1]).Udh, (std::vector<uint8_t>{5, 0, 3, 0x2A, 4, 4}));
    EXPECT_EQ(phone.RefCounter.load(), 0u) << "the queue keeps its own reference";
}

TEST_F(SendSms, APlannedSendStopsAtTheFirstRefusedPart)
{
    Sim = std::make_unique<TPhoneSimProcess>(Home.Path() + "dev/COM1",
                                             std::vector<std::string>{"--cms-error", "38", "--outbox", Outbox()});
    Phone = std::make_unique<TPhone>(TPhoneFamily::SiemensAt, QuickLimits());
    ASSERT_TRUE(Phone->OpenPort(DevDir(), "COM1"));
    TPlannedText text;
    text.Number = "7";
    // 200 characters are planned as 153 and 47, so there is a second part that could have been
    // sent.
    text.Plan = PlanQueueParts(std::u16string(200, u'z')).value();
    int written = 0;
    const TPartObserver observer{[](int) { return true; },
                                 [&written](int, TPhoneResult Result, const std::string& Reply, std::optional<int>) {
                                     ++written;
                                     EXPECT_EQ(Result, TPhoneResult::SubmitFailed);
                                     EXPECT_EQ(Reply, "38");
                                 }};
    EXPECT_EQ(Phone->SendPlanned(text, observer), TPhoneResult::SubmitFailed);
    // One report for two parts: a planned send gives up at the first refusal, where SendSms()
    // would have gone on to part 2.
    EXPECT_EQ(written, 1);
}

// An observer that says no before a part stops the send there: what went out stays out.
TEST_F(SendSms, APlannedSendStopsWhereItsObserverSaysNo)
{
    TPhone& phone = Open("siemens");
    TPlannedText text;
    text.Number = "7";
    text.Plan = PlanQueueParts(std::u16string(400, u'z')).value();
    ASSERT_EQ(text.Plan.Parts.size(), 3u);
    std::vector<int> written;
    const TPartObserver observer{[](int PartNo) { return PartNo < 2; },
                                 [&written](int PartNo, TPhoneResult, const std::string&, std::optional<int>) {
                                     written.push_back(PartNo);
                                 }};
    EXPECT_EQ(phone.SendPlanned(text, observer), TPhoneResult::Stopped);
    EXPECT_EQ(written, std::vector<int>{1});
    EXPECT_EQ(Submitted().size(), 1u);
    EXPECT_FALSE(phone.Link.Now().Sending);
}

} // namespace

TEST_F(SendSms, RefusesATextOfMoreThan255Parts)
{
    TPhone& phone = Open("siemens");
    for (const std::u16string& text : {std::u16string(255 * 140 + 1, u'a'), std::u16string(255 * 65 + 1, u'\u0416')}) {
        TOutgoingText sms;
        sms.Number = "+79021234567";
        sms.Text = text;
        EXPECT_EQ(phone.SendSms(sms), TPhoneResult::TooLong);
        EXPECT_FALSE(phone.Link.Now().Sending);
    }
    EXPECT_EQ(phone.RefCounter.load(), 0u) << "no reference taken";
    EXPECT_TRUE(Submitted().empty()) << "nothing went to the phone";
}
