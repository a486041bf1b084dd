// The check threads against qarn-phonesim on real pseudo-terminals: stored messages become
// files and leave the phone only once their file exists; a failed save keeps the message.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "tests/support/KeptRecords.h"
#include "tests/support/PhoneFixture.h"
#include "tests/support/PhoneSimProcess.h"
#include "tests/support/QuickPolls.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/WaitUntil.h"
#include "phone/Phone.h"
#include "platform/Clock.h"
#include "text/Cp1251.h"
#include "platform/PseudoTerminal.h"
#include "events/TrafficCounter.h"
#include "polling/PhonePoller.h"
#include "polling/ReceivedMessageFiles.h"
#include "routing/Route.h"

namespace {

// SMSC +31624000000, from +31641600986, 7-bit "How are you?".
const char* const HowAreYou = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07";
// The same sender, UCS2 "AB", part 2 of 3 of text 0x2A.
const char* const PartTwo = "07911326040000F0440B911346610089F6000820806291731408"
                            "0A0500032A030200410042";
// The same sender, 8-bit data 01 02 to application port 0x23F0.
const char* const PortData = "07911326040000F0440B911346610089F6000420806291731408"
                             "090605040B8423F00102";

const std::string HowAreYouFile = "Location (index): 1\r\nFrom: +31641600986\r\nSMSC: +31624000000\r\n"
                                  "Time: 26.08.2002 19:37:41 -0\r\nCodepage: 7 bit\r\nMessage Text: How are you?\r\n";

int64_t ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

class PhonePoller : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(DevDir());
        std::filesystem::create_directory(Inbox());
        std::filesystem::create_directory(MsgDir());
    }

    void TearDown() override
    {
        Thread.reset();
        Phone.reset();
        Terminal.reset();
        Sim.reset();
    }

    std::string DevDir() const { return Home.Path() + "dev/"; }
    std::string Inbox() const { return Home.Path() + "inbox/"; }
    std::string MsgDir() const { return Home.Path() + "Msg/"; }
    std::string MsgFile(const char* Name) const { return ReadTextFile(MsgDir() + Name); }
    std::vector<std::string> MsgFiles() const { return SortedNames(MsgDir()); }
    size_t Stored() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(Inbox()), {}));
    }

    void StartSim(const std::string& Mode) { Sim = std::make_unique<TPhoneSimProcess>(Link(), SimOptions(Mode)); }
    std::vector<std::string> SimOptions(const std::string& Mode) const { return {"--mode", Mode, "--inbox", Inbox()}; }
    std::string Link() const { return Home.Path() + "dev/COM1"; }

    // What start-up gives the check thread of route 1.
    TPollContext Context() { return {Route, Received, MsgDir(), Files, Records, 1}; }

    // Route 1 on the phone of COM1, polled by a check thread with its family's handler.
    void StartCheck(TPhoneFamily Family, bool Enabled = true, const TPhoneLimits& Limits = AnsweringLimits())
    {
        Phone = std::make_unique<TPhone>(Family, Limits);
        ASSERT_TRUE(Phone->OpenPort(DevDir(), "COM1")) << Cp1251ToUtf8(Phone->LastError.Get());
        Route.Phone.store(Phone.get());
        Route.Enabled.store(Enabled);
        Thread = std::make_unique<TPhonePoller>(Context(), QuickPolls());
        Thread->OnCheck = Family == TPhoneFamily::NokiaFrames ? TPhonePoller::THandler(PollNokiaPhone)
                                                              : TPhonePoller::THandler(PollAtPhone);
        ASSERT_TRUE(Thread->Resume());
    }

    // Waits until the inbox is empty; meanwhile a message may only leave the phone once the
    // files number at least the messages gone.
    void WaitUntilAllMoved(size_t Messages)
    {
        for (int waited = 0; waited < 20000 && Stored() > 0; waited += 1) {
            const size_t gone = Messages - Stored();
            EXPECT_GE(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(MsgDir()), {})), gone);
            SleepMs(1);
        }
        ASSERT_EQ(Stored(), 0u);
    }

    void KeepsMessageUntilDirectoryIsBack(TPhoneFamily Family);
    void RefusedDeleteSavesTheMessageOnce(TPhoneFamily Family);

    TTempDir Home;
    TReportCapture Reports;
    TTrafficCounter Received;
    TReceivedMessageFiles Files;
    TKeptRecords Records;
    TRoute Route; // route 1, polled by Thread
    std::unique_ptr<TPhoneSimProcess> Sim;
    std::unique_ptr<TPseudoTerminal> Terminal;
    std::unique_ptr<TPhone> Phone;
    std::unique_ptr<TPhonePoller> Thread;
};

TEST_F(PhonePoller, SiemensMovesEveryStoredMessageIntoItsOwnFile)
{
    StartSim("siemens");
    WriteWholeFile(Inbox() + "a1", HowAreYou);
    WriteWholeFile(Inbox() + "a2", PartTwo);
    WriteWholeFile(Inbox() + "a3", PortData);
    const int32_t before = Received.TotalCount();
    StartCheck(TPhoneFamily::SiemensAt);

    WaitUntilAllMoved(3);
    EXPECT_EQ(MsgFile("insms0001.txt"), HowAreYouFile);
    EXPECT_NE(MsgFile("insms0002.txt").find("Codepage: UCS2 (16 bit)\r\nType: concatenated messages (part 2 from 3\r\n"
                                            "Message Text: AB\r\n"),
              std::string::npos);
    EXPECT_NE(MsgFile("insms0003.txt").find("Type: message with UDH=0605040B8423F0\r\n"), std::string::npos);
    EXPECT_EQ(Received.TotalCount(), before + 3);
    for (const std::string& report : {
             std::string("COM1: connect to phone SIEMENS S45"),
             std::string("COM1:read SMS message 1 from +31641600986: How are you?"),
             std::string("COM1:delete SMS message 1 from +31641600986"),
             std::string("COM1:read concatenated (part 2 from 3) SMS message 2 from +31641600986: AB"),
             std::string("COM1:read non-text SMS message 3 from +31641600986"),
         })
        EXPECT_TRUE(Reports.WaitFor(report, 2000)) << report;
}

TEST_F(PhonePoller, NokiaScansTheLocationsAndMovesEveryMessage)
{
    StartSim("nokia");
    WriteWholeFile(Inbox() + "a1", HowAreYou);
    WriteWholeFile(Inbox() + "a2", PartTwo);
    StartCheck(TPhoneFamily::NokiaFrames);

    WaitUntilAllMoved(2);
    EXPECT_EQ(MsgFile("insms0001.txt"), HowAreYouFile);
    EXPECT_NE(MsgFile("insms0002.txt").find("(part 2 from 3\r\nMessage Text: AB\r\n"), std::string::npos);
    EXPECT_TRUE(Reports.WaitFor("1:read SMS message from +31641600986: How are you?", 2000));
    EXPECT_TRUE(Reports.WaitFor("1:delete SMS message from +31641600986: How are you?", 2000));
    EXPECT_TRUE(Reports.WaitFor("1:delete SMS message from +31641600986: AB", 2000));
}

// With the message directory gone the message stays in the phone, counted not at all, and
// is saved once the directory is back.
void PhonePoller::KeepsMessageUntilDirectoryIsBack(TPhoneFamily Family)
{
    StartSim(Family == TPhoneFamily::SiemensAt ? "siemens" : "nokia");
    std::filesystem::remove_all(MsgDir());
    WriteWholeFile(Inbox() + "a1", HowAreYou);
    const int32_t before = Received.TotalCount();
    StartCheck(Family);
    ASSERT_TRUE(Reports.WaitFor("Can not write file " + MsgDir() + "insms0001.txt, error: No such file or directory"));
    SleepMs(300);
    EXPECT_EQ(Stored(), 1u);
    EXPECT_EQ(Received.TotalCount(), before);

    std::filesystem::create_directory(MsgDir());
    WaitUntilAllMoved(1);
    EXPECT_EQ(MsgFile("insms0001.txt"), HowAreYouFile);
    EXPECT_EQ(Received.TotalCount(), before + 1);
}

TEST_F(PhonePoller, SiemensFailedSaveKeepsTheMessage) { KeepsMessageUntilDirectoryIsBack(TPhoneFamily::SiemensAt); }
TEST_F(PhonePoller, NokiaFailedSaveKeepsTheMessage) { KeepsMessageUntilDirectoryIsBack(TPhoneFamily::NokiaFrames); }

// A message whose delete fails stays in the phone and is read again every cycle; it is saved
// and counted once, and only its delete is tried again.
void PhonePoller::RefusedDeleteSavesTheMessageOnce(TPhoneFamily Family)
{
    const bool at = Family == TPhoneFamily::SiemensAt;
    const std::vector<std::string> refuse = at ? std::vector<std::string>{"--answer", "+CMGD=1", "ERROR"}
                                               : std::vector<std::string>{"--mode", "nokia", "--refuse-delete"};
    const std::string refused = at ? "COM1:error deleting SMS message 1 from +31641600986"
                                   : "1:error deleting SMS message from +31641600986: How are you?";
    const std::string read = at ? "COM1:read SMS message 1 from +31641600986: How are you?"
                                : "1:read SMS message from +31641600986: How are you?";
    std::vector<std::string> options{"--inbox", Inbox()};
    options.insert(options.end(), refuse.begin(), refuse.end());
    Sim = std::make_unique<TPhoneSimProcess>(Link(), options);
    WriteWholeFile(Inbox() + "a1", HowAreYou);
    const int32_t before = Received.TotalCount();
    // A refused frame-protocol delete is known only once its reply time is out.
    TPhoneLimits limits = AnsweringLimits();
    limits.Nokia.RequestLimitMs = 300;
    StartCheck(Family, true, limits);
    ASSERT_TRUE(WaitUntil([&] { return Reports.Count(refused) >= 3; }, 15000));
    EXPECT_EQ(MsgFiles(), std::vector<std::string>{"insms0001.txt"});
    EXPECT_EQ(Reports.Count(read), 1);
    EXPECT_EQ(Received.TotalCount(), before + 1);
    EXPECT_EQ(Stored(), 1u);
}

TEST_F(PhonePoller, SiemensRefusedDeleteSavesTheMessageOnce) { RefusedDeleteSavesTheMessageOnce(TPhoneFamily::SiemensAt); }
TEST_F(PhonePoller, NokiaRefusedDeleteSavesTheMessageOnce) { RefusedDeleteSavesTheMessageOnce(TPhoneFamily::NokiaFrames); }

// The gateway stopped between a save and its delete: the next run deletes the message without
// saving it again.
TEST_F(PhonePoller, SiemensStopBetweenSaveAndDeleteSavesTheMessageOnce)
{
    StartSim("siemens");
    WriteWholeFile(Inbox() + "a1", HowAreYou);
    Phone = std::make_unique<TPhone>(TPhoneFamily::SiemensAt, AnsweringLimits());
    ASSERT_TRUE(Phone->OpenPort(DevDir(), "COM1"));
    Route.Phone.store(Phone.get());
    Route.Enabled.store(true);
    TPollTimes slowDelete = QuickPolls();
    slowDelete.SiemensDeleteWaitMs = 60000;
    for (const TPollTimes& times : {slowDelete, QuickPolls()}) {
        Thread = std::make_unique<TPhonePoller>(Context(), times);
        Thread->OnCheck = PollAtPhone;
        ASSERT_TRUE(Thread->Resume());
        ASSERT_TRUE(Reports.WaitFor("COM1:read SMS message 1 from +31641600986: How are you?"));
    }
    WaitUntilAllMoved(1);
    EXPECT_EQ(MsgFiles(), std::vector<std::string>{"insms0001.txt"});
    EXPECT_EQ(Reports.Count("COM1:read SMS message 1 from +31641600986: How are you?"), 1);
}

// A port whose far end is gone fails every command at once: the phone closes it and the
// handler waits, not in a loop.
TEST_F(PhonePoller, SiemensConnectOnAFailingPortDoesNotSpin)
{
    Terminal = std::make_unique<TPseudoTerminal>();
    ASSERT_TRUE(Terminal->Open());
    ASSERT_TRUE(Terminal->LinkTo(Link()));
    Phone = std::make_unique<TPhone>(TPhoneFamily::SiemensAt, AnsweringLimits());
    ASSERT_TRUE(Phone->OpenPort(DevDir(), "COM1"));
    Terminal.reset();
    Route.Phone.store(Phone.get());
    Route.Enabled.store(true);
    Thread = std::make_unique<TPhonePoller>(Context(), QuickPolls());
    Thread->OnCheck = PollAtPhone;
    ASSERT_TRUE(Thread->Resume());

    ASSERT_TRUE(Reports.WaitFor("COM1: can not connect to phone"));
    SleepMs(1000);
    // The failed writes closed the port: the handler idles until it opens again.
    EXPECT_EQ(Reports.Count("COM1: can not connect to phone"), 1);
    EXPECT_FALSE(Phone->Link.Now().PortOpen());
}

// While a send holds the phone the connect answers 23 without touching the port; the
// handler pauses between tries, and connects once the send is over.
TEST_F(PhonePoller, SiemensWaitsWhileASendHoldsThePhone)
{
    StartSim("siemens");
    Phone = std::make_unique<TPhone>(TPhoneFamily::SiemensAt, AnsweringLimits());
    ASSERT_TRUE(Phone->OpenPort(DevDir(), "COM1"));
    auto sending = std::make_optional<TSendHold>(Phone->Link);
    Route.Phone.store(Phone.get());
    Route.Enabled.store(true);
    Thread = std::make_unique<TPhonePoller>(Context(), QuickPolls());
    Thread->OnCheck = PollAtPhone;
    const int64_t cpu = ProcessCpuMs();
    ASSERT_TRUE(Thread->Resume());
    SleepMs(1000);
    EXPECT_LT(ProcessCpuMs() - cpu, 300); // a spinning retry would use the whole second
    EXPECT_TRUE(Reports.All().empty());
    sending.reset();
    EXPECT_TRUE(Reports.WaitFor("COM1: connect to phone SIEMENS S45"));
}

TEST_F(PhonePoller, DisabledRouteStaysIdleAndNoHandlerIdles)
{
    StartSim("siemens");
    WriteWholeFile(Inbox() + "a1", HowAreYou);
    StartCheck(TPhoneFamily::SiemensAt, false);
    SleepMs(500);
    EXPECT_EQ(Stored(), 1u);
    EXPECT_TRUE(Reports.All().empty());
    Thread = std::make_unique<TPhonePoller>(Context(), QuickPolls());
    ASSERT_TRUE(Thread->Resume());
    SleepMs(50);
    EXPECT_FALSE(Thread->Finished());
}

// A stop ends the full-length waits at once (steps of 200 ms).
TEST_F(PhonePoller, StopEndsTheWaitsEarly)
{
    StartSim("siemens");
    Phone = std::make_unique<TPhone>(TPhoneFamily::SiemensAt, AnsweringLimits());
    ASSERT_TRUE(Phone->OpenPort(DevDir(), "COM1"));
    Route.Phone.store(Phone.get());
    Route.Enabled.store(false); // the 10 s disconnected wait, after the 2 s start wait
    Thread = std::make_unique<TPhonePoller>(Context());
    Thread->OnCheck = PollAtPhone;
    ASSERT_TRUE(Thread->Resume());
    SleepMs(2500);
    const int64_t start = NowMs();
    Thread.reset();
    EXPECT_LT(NowMs() - start, 1000);
}

} // namespace

namespace {

// The Siemens waits at full length: 2 s before the first connect, 2 s before each read, 2 s
// between a save and its delete, 8 s after each cycle; two stored messages leave the phone
// one cycle (about 12 s) apart.
TEST_F(PhonePoller, SiemensWaitsAtFullLength)
{
    StartSim("siemens");
    WriteWholeFile(Inbox() + "a1", HowAreYou);
    WriteWholeFile(Inbox() + "a2", PartTwo);
    Phone = std::make_unique<TPhone>(TPhoneFamily::SiemensAt, AnsweringLimits());
    ASSERT_TRUE(Phone->OpenPort(DevDir(), "COM1"));
    Route.Phone.store(Phone.get());
    Route.Enabled.store(true);
    Thread = std::make_unique<TPhonePoller>(Context());
    Thread->OnCheck = PollAtPhone;
    const int64_t start = NowMs();
    ASSERT_TRUE(Thread->Resume());

    const auto exists = [this](const char* Name) { return std::filesystem::exists(MsgDir() + Name); };
    while (!exists("insms0001.txt") && NowMs() - start < 10000)
        SleepMs(5);
    const int64_t first = NowMs() - start;
    while (Stored() == 2 && NowMs() - start < 10000)
        SleepMs(5);
    const int64_t deleted = NowMs() - start;
    while (!exists("insms0002.txt") && NowMs() - start < 30000)
        SleepMs(5);
    const int64_t second = NowMs() - start;
    EXPECT_GE(first, 4000);        // start wait + read wait
    EXPECT_GE(deleted - first, 1900);
    EXPECT_GE(second - first, 11800); // delete wait + cycle wait + read wait
    EXPECT_LT(second, 30000);
}

// Status-report units as the phone stores them, recipient +12345678901, both times
// 25.12.2026 20:19:54 in zone 0. Reference 1 also reads as an SMS-DELIVER, as every listed unit
// was read before reports were told apart; reference 17 does not.
const char* const DeliveredOne = "0006010B912143658709F1622152029145006221520291450000";
const char* const FailedSeventeen = "0006110B912143658709F1622152029145006221520291450046";
const char* const ReportCutShort = "0006110B912143658709F16221520291";

struct TExpectedReport {
    int Reference;
    uint8_t Status;
};

void ExpectReports(TKeptRecords& Records, const std::vector<TExpectedReport>& Expected)
{
    const std::vector<TReceivedReport> reports = Records.ReportsSoFar();
    ASSERT_EQ(reports.size(), Expected.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        const TStatusReport& r = reports[i].Report;
        EXPECT_EQ(reports[i].RouteNo, 1) << i;
        EXPECT_EQ(r.Reference, Expected[i].Reference) << i;
        EXPECT_EQ(r.Status, Expected[i].Status) << i;
        EXPECT_EQ(r.Recipient, "+12345678901") << i;
        EXPECT_EQ(r.CentreTime, "25.12.2026 20:19:54") << i;
        EXPECT_EQ(r.CentreZone, "0") << i;
        EXPECT_EQ(r.DischargeTime, "25.12.2026 20:19:54") << i;
    }
}

// An AT phone's stored status reports are handed over in the order listed and deleted; the
// one that also reads as a received message keeps its file and count as before. A malformed
// one stays in the phone, told once with its hex however often the phone is listed again.
TEST_F(PhonePoller, SiemensHandsOverStoredReportsAndLeavesAMalformedOne)
{
    StartSim("siemens");
    WriteWholeFile(Inbox() + "a1", ReportCutShort);
    WriteWholeFile(Inbox() + "a2", DeliveredOne);
    WriteWholeFile(Inbox() + "a3", FailedSeventeen);
    WriteWholeFile(Inbox() + "a4", HowAreYou);
    const int32_t before = Received.TotalCount();
    StartCheck(TPhoneFamily::SiemensAt);

    ASSERT_TRUE(WaitUntil([&] { return Stored() == 1; }, 20000));
    ExpectReports(Records, {{1, 0x00}, {17, 0x46}});
    EXPECT_EQ(MsgFiles().size(), 2u) << "the delivery and the report that reads as one";
    EXPECT_EQ(Received.TotalCount(), before + 2);
    EXPECT_TRUE(Reports.WaitFor("COM1:read SMS status report 3 for +12345678901: reference 17, validity period expired"));
    EXPECT_TRUE(Reports.WaitFor("COM1:delete SMS message 3 from +12345678901"));
    // Each message dropped in later is read behind the one left, from a listing of its own.
    for (int round = 0; round < 3; ++round) {
        WriteWholeFile(Inbox() + "b" + std::to_string(round), HowAreYou);
        ASSERT_TRUE(WaitUntil([&] { return Stored() == 1 && MsgFiles().size() == 3u + round; }, 20000)) << round;
    }
    EXPECT_EQ(Reports.Count(std::string("COM1:malformed SMS status report 1 left in the phone: ") + ReportCutShort), 1);
    EXPECT_TRUE(std::filesystem::exists(Inbox() + "a1"));
    EXPECT_EQ(Records.ReportsSoFar().size(), 2u);
}

// A frame-protocol phone's reports are stored messages of its report folder: handed over with
// the reference and status of their frame, and saved to files as before.
TEST_F(PhonePoller, NokiaHandsOverStoredReports)
{
    StartSim("nokia");
    WriteWholeFile(Inbox() + "a1", DeliveredOne);
    WriteWholeFile(Inbox() + "a2", FailedSeventeen);
    StartCheck(TPhoneFamily::NokiaFrames);

    WaitUntilAllMoved(2);
    ExpectReports(Records, {{1, 0x00}, {17, 0x46}});
    EXPECT_NE(MsgFile("insms0002.txt").find("Message Text: Failed, SM Validity Period Expired\r\n"), std::string::npos);
    EXPECT_TRUE(Reports.WaitFor("1:read SMS message from +12345678901: Delivered, SM received by the SME", 2000));
}

} // namespace
