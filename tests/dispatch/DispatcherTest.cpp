// The queue's dispatcher on a real AT phone (a scripted modem on a pseudo-terminal) against a
// fake store: what it records part by part, and how a refused part, a lost answer, a lost
// lease and a failing store end the attempt.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/Dispatcher.h"
#include "store/ChangeSignal.h"
#include "events/TrafficCounter.h"
#include "phone/Phone.h"
#include "routing/RouteTable.h"
#include "tests/support/FakeQueueStore.h"
#include "tests/support/PhoneSimProcess.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScriptedModem.h"
#include "tests/support/WaitUntil.h"
#include "text/Cp1251.h"

namespace {

using A = TSubmitAnswer;

constexpr int64_t MessageId = 7;
const std::string Text(400, 'z'); // three parts of 7-bit text

TPhoneLimits QuickLimits()
{
    TPhoneLimits limits;
    limits.At.LockWaitMs = 2000;
    limits.At.ReplyWaitMs = 10;
    limits.At.ReplyMaxWaits = 30; // silence is taken after 300 ms
    limits.At.PromptWaitMs = 10;
    limits.At.IdleStepMs = 20;
    limits.Send.SiemensPartPauseMs = 10;
    return limits;
}

TMessageDetail Queued(std::vector<TPartRecord> Parts = {}, int Attempts = 1)
{
    TMessageDetail claimed;
    claimed.Message.Id = MessageId;
    claimed.Message.Number = "+79021234567";
    claimed.Message.Text = Text;
    claimed.Message.State = TMessageState::Sending;
    claimed.Message.Attempts = Attempts;
    claimed.Parts = std::move(Parts);
    return claimed;
}

// Part PartNo of the message as a dispatcher that died left it: handed to the phone, its
// outcome unknown.
TPartRecord WritingPart(int PartNo)
{
    return {.MessageId = MessageId,
            .PartNo = PartNo,
            .PartCount = 3,
            .Reference = 0,
            .State = TPartState::Writing,
            .Route = 1,
            .PhoneReply = "",
            .UpdatedMs = 1,
            .PhoneRef = std::nullopt,
            .Delivery = std::nullopt,
            .Report = std::nullopt,
            .ReportsAsked = false};
}

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(Home.Path() + "dev");
        Modem = std::make_unique<TScriptedModem>(Home.Path() + "dev/COM1");
        ASSERT_TRUE(Modem->Ready());
        Phone = std::make_unique<TPhone>(TPhoneFamily::SiemensAt, QuickLimits());
        ASSERT_TRUE(Phone->OpenPort(Home.Path() + "dev/", "COM1")) << Cp1251ToUtf8(Phone->LastError.Get());
        ASSERT_EQ(Phone->ConnectPhone(), TPhoneResult::Ok);
        ASSERT_TRUE(Phone->Link.Now().SetUp());
        TRoute& route = Routes.At(1);
        route.PhonePrefix = "7";
        route.Phone.store(Phone.get());
        route.Enabled.store(true);
        Settings.RecheckMs = 100;
    }

    void TearDown() override { Stop(); }

    void Start()
    {
        Context = std::make_unique<TDispatchContext>(TDispatchContext{.Routes = Routes,
                                                                      .Store = *Store,
                                                                      .Signal = Signal,
                                                                      .Settings = Settings,
                                                                      .InstanceName = "gw1",
                                                                      .Sent = Sent,
                                                                      .NotSent = NotSent,
                                                                      .RouteBusy = {}});
        Thread = std::make_unique<TDispatcher>(*Context, 1);
        ASSERT_TRUE(Thread->Resume());
    }

    // Ends the dispatcher; the next Start makes another, over a new store.
    void Stop()
    {
        if (!Thread)
            return;
        Thread->Terminate();
        Signal.Notify();
        Thread->WaitFor();
        Thread.reset();
        Store = std::make_unique<TFakeQueueStore>();
    }

    // The store's calls once Count of them came.
    std::vector<std::string> CallsOnce(size_t Count)
    {
        EXPECT_TRUE(WaitUntil([&] { return Store->Calls().size() >= Count; })) << ::testing::PrintToString(Store->Calls());
        std::vector<std::string> calls = Store->Calls();
        calls.resize(std::min(calls.size(), Count));
        return calls;
    }

    TTempDir Home;
    TReportCapture Reports;
    std::unique_ptr<TFakeQueueStore> Store = std::make_unique<TFakeQueueStore>();
    TChangeSignal Signal;
    TTrafficCounter Sent, NotSent;
    TDispatchSettings Settings;
    TRouteTable Routes;
    std::unique_ptr<TScriptedModem> Modem;
    std::unique_ptr<TPhone> Phone;
    std::unique_ptr<TDispatchContext> Context;
    std::unique_ptr<TDispatcher> Thread; // last: it ends first
};

TEST_F(Dispatcher, SendsEveryPartAndRecordsTheLastWithTheAttemptsEnd)
{
    Store->AddClaim(Queued());
    Modem->Script({A::Accept(17), A::Accept(18), A::Accept(19)});
    Start();
    EXPECT_EQ(CallsOnce(9), (std::vector<std::string>{"release", "claim", "part 1/3 writing", "part 1/3 submitted 17",
                                                      "part 2/3 writing", "part 2/3 submitted 18", "part 3/3 writing",
                                                      "end sent, part 3/3 submitted 19", "claim"}));
    EXPECT_EQ(Modem->Units().size(), 3u);
    const std::vector<TAttemptEnd> ends = Store->Ends();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].MessageId, MessageId);
    EXPECT_EQ(ends[0].Claimer, "gw1/route 1");
    EXPECT_EQ(ends[0].Error, "");
    EXPECT_EQ(Sent.TotalCount(), 1);
    EXPECT_TRUE(Reports.WaitFor("Send SMS message from phone on serial port COM1 to phone +79021234567 via SMSC : " +
                                Text + ", sms parts 3"));
    EXPECT_FALSE(Phone->Link.Now().Sending);
}

// While the route may go on, the attempt's end claims the next message and records its first
// part as writing in the same transaction; that part is not recorded again before it goes.
TEST_F(Dispatcher, TheNextMessageIsClaimedWithTheEndOfTheLast)
{
    Settings.RecheckMs = 5000; // the expiry comes due long after both sends
    Store->AddClaim(Queued());
    TMessageDetail next = Queued();
    next.Message.Id = MessageId + 1;
    Store->AddClaim(next);
    Start();
    EXPECT_EQ(CallsOnce(14),
              (std::vector<std::string>{"release", "claim", "part 1/3 writing", "part 1/3 submitted 1", "part 2/3 writing",
                                        "part 2/3 submitted 2", "part 3/3 writing", "end sent, part 3/3 submitted 3",
                                        "claim, part 1/3 writing", "part 1/3 submitted 4", "part 2/3 writing",
                                        "part 2/3 submitted 5", "part 3/3 writing", "end sent, part 3/3 submitted 6"}));
    const std::vector<TAttemptEnd> ends = Store->Ends();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].MessageId, MessageId + 1);
    EXPECT_EQ(ends[1].UnwrittenPart, 0) << "the opened part went to the phone";
    EXPECT_EQ(Sent.TotalCount(), 2);
}

// A refused part ends the attempt at once (the parts after it wait), recorded with its end;
// the +CMS ERROR code decides between a retry and a failure.
TEST_F(Dispatcher, ARefusedPartEndsTheAttempt)
{
    const struct {
        int Code;
        const char* End;
        const char* Error;
        int Failed;
    } cases[] = {
        {38, "end queued, part 2/3 refused", "+CMS ERROR 38: network out of order", 0},
        {1, "end failed, part 2/3 refused", "+CMS ERROR 1: unassigned number", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        Stop();
        Store->AddClaim(Queued());
        const size_t before = Modem->Units().size();
        const int failedBefore = NotSent.TotalCount();
        Modem->Script({A::Accept(17), A::Refuse(c.Code)});
        Start();
        EXPECT_EQ(CallsOnce(7), (std::vector<std::string>{"release", "claim", "part 1/3 writing", "part 1/3 submitted 17",
                                                          "part 2/3 writing", c.End, "claim"}));
        EXPECT_EQ(Modem->Units().size(), before + 2);
        ASSERT_EQ(Store->Ends().size(), 1u);
        EXPECT_EQ(Store->Ends()[0].Error, c.Error);
        EXPECT_EQ(Store->Ends()[0].RetryAtMs > 0, c.Failed == 0);
        EXPECT_EQ(NotSent.TotalCount() - failedBefore, c.Failed);
    }
    EXPECT_EQ(Sent.TotalCount(), 0);
}

// The last part went to the phone and no answer came: its outcome stays unknown (writing),
// and the message is queued again.
TEST_F(Dispatcher, TheLastPartsLostAnswerLeavesItWriting)
{
    Store->AddClaim(Queued());
    Modem->Script({A::Accept(17), A::Accept(18), A::Silent()});
    Start();
    EXPECT_EQ(CallsOnce(9), (std::vector<std::string>{"release", "claim", "part 1/3 writing", "part 1/3 submitted 17",
                                                      "part 2/3 writing", "part 2/3 submitted 18", "part 3/3 writing",
                                                      "end queued, part 3/3 writing", "claim"}));
    EXPECT_EQ(Modem->Units().size(), 3u);
    ASSERT_EQ(Store->Ends().size(), 1u);
    EXPECT_EQ(Store->Ends()[0].Error, "no link");
    EXPECT_GT(Store->Ends()[0].RetryAtMs, 0);
    EXPECT_EQ(Sent.TotalCount(), 0);
}

// Another dispatcher took the message between two parts: nothing more goes to the phone or
// the store about it, no attempt is ended, and the route shows no failure of its phone.
TEST_F(Dispatcher, ALeaseLostMidMessageStopsTheSendThere)
{
    Store->AddClaim(Queued());
    Store->CheckParts([](const TPartRecord& Part) { return Part.PartNo < 2; });
    Start();
    EXPECT_EQ(CallsOnce(6), (std::vector<std::string>{"release", "claim", "part 1/3 writing", "part 1/3 submitted 1",
                                                      "part 2/3 writing refused: lease lost", "claim"}));
    EXPECT_EQ(Modem->Units().size(), 1u);
    EXPECT_TRUE(Store->Ends().empty());
    EXPECT_EQ(Sent.TotalCount() + NotSent.TotalCount(), 0);
    EXPECT_EQ(Routes.At(1).Activity.Snapshot().LastError, "");
    EXPECT_FALSE(Phone->Link.Now().Sending);
}

// The store fails as the first part's answer is recorded: the phone and the route are let go,
// the failure is told once, and once the store answers again what the dispatcher held goes
// back (release) and the message, claimed again with its part's outcome unknown, is marked
// resumed and sent whole.
TEST_F(Dispatcher, AStoreFailureMidAttemptPutsTheMessageBackAndResumesIt)
{
    Store->AddClaim(Queued());
    TMessageDetail again = Queued({WritingPart(1)}, 2);
    again.Message.Reference = 0; // as the first attempt chose it
    Store->AddClaim(again);
    bool failed = false; // the dispatcher's thread only
    Store->CheckParts([&failed](const TPartRecord& Part) {
        if (!failed && Part.State == TPartState::Submitted) {
            failed = true;
            throw EStoreError("store: disk I/O error");
        }
        return true;
    });
    Start();
    EXPECT_EQ(CallsOnce(12), (std::vector<std::string>{"release", "claim", "part 1/3 writing", "release", "claim",
                                                       "resumed 7", "part 1/3 writing", "part 1/3 submitted 2",
                                                       "part 2/3 writing", "part 2/3 submitted 3", "part 3/3 writing",
                                                       "end sent, part 3/3 submitted 4"}));
    EXPECT_EQ(Modem->Units().size(), 4u) << "the first part twice";
    EXPECT_EQ(Modem->Units()[0], Modem->Units()[1]);
    EXPECT_TRUE(Reports.WaitFor("store: disk I/O error"));
    EXPECT_TRUE(Reports.WaitFor("gw1/route 1: the message store answers again"));
    EXPECT_EQ(Sent.TotalCount(), 1);
    EXPECT_FALSE(Phone->Link.Now().Sending);
}

} // namespace
