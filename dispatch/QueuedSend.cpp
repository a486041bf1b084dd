/*
 * Carries one claimed message through a sending attempt, keeping the store's part records in step
 * with what the phone was given. PlanClaimed splits the text and marks parts already submitted,
 * OpenFirstPart picks the part to record along with the claim, and SendQueued sends what is not
 * marked. They run in that order, each using what the one before left in TClaimedSend. During the
 * send the phone calls back around the parts, and a callback that finds the lease gone sets the
 * state that ends the attempt.
 */
#include "dispatch/QueuedSend.h"

#include <algorithm>

#include "routing/DeliveryEvents.h"
#include "phone/Phone.h"
#include "phone/PlannedText.h"
#include "platform/Clock.h"
#include "routing/Route.h"
#include "routing/SendReport.h"
#include "sms/SmsMessage.h"
#include "sms/QueueParts.h"
#include "store/MessageStore.h"
#include "text/Cp1251.h"

namespace {

constexpr const char* TooManyParts = "more than 255 parts";

bool OutcomeUnknown(const TPartRecord& Part)
{
    // The writing record is made before the part goes and replaced after the answer, so one still
    // standing means no known outcome.
    return Part.State == TPartState::Writing;
}

// What is known of one part of a planned send.
struct TPartNews {
    int PartNo = 1;
    TPartState State = TPartState::Writing;
    std::string Reply;
    std::optional<int> PhoneRef;
};

// The record of a part of Send, planned, on route RouteNo, as News says it stands now.
TPartRecord PartRecord(const TClaimedSend& Send, int RouteNo, const TPartNews& News)
{
    // Send.Planned must hold a plan, as it is dereferenced below untested: OpenFirstPart and
    // SendQueued both turn back a message without one first.
    const TStoredMessage& message = Send.Claimed.Message;
    return {.MessageId = message.Id,
            .PartNo = News.PartNo,
            .PartCount = static_cast<int>(Send.Planned->Plan.Parts.size()),
            .Reference = Send.Planned->Reference,
            .State = News.State,
            .Route = RouteNo,
            .PhoneReply = News.Reply,
            .UpdatedMs = NowMs(),
            .PhoneRef = News.PhoneRef,
            .Delivery = std::nullopt,
            .Report = std::nullopt,
            .ReportsAsked = message.Report};
}

// A part's state after the phone's answer: a refusal is known, a link failure leaves the
// outcome unknown (the phone may have sent it).
TPartState PartStateAfter(TPhoneResult Result)
{
    if (Result == TPhoneResult::Ok)
        return TPartState::Submitted;
    // A part left as Writing is not skipped by PlanClaimed, so a later attempt sends it again,
    // after MarkResumed.
    return Result == TPhoneResult::SubmitFailed || Result == TPhoneResult::TooLong ? TPartState::Refused
                                                                                  : TPartState::Writing;
}

// The send page's event line; a refusal or failure carries the verdict's words as the
// phone's error.
void Report(const TPhone& Phone, const std::string& Number, const std::u16string& Text, TPhoneResult Sent,
            const TQueuedSendResult& Result)
{
    TOutgoingText sms;
    sms.Number = Number;
    sms.Text = Text;
    sms.Parts = Result.Parts;
    sms.Result = Result.Judgement.Error;
    ReportSend(Phone, sms, Sent, "");
}

// One queued send from Planned to Judged or LeaseLost: the observer of the phone's parts.
class TQueuedSend {
public:
    TQueuedSend(const TQueuedSendJob& Job, const TPlannedText& Planned) : Job(Job), Planned(Planned)
    {
        Result.Parts = static_cast<int>(Planned.Plan.Parts.size());
        // Opened is 0 when no part was recorded with the claim; part numbers start at 1, so
        // Writing then records them all.
        Result.Unwritten = Job.Send.Opened;
    }

    TQueuedSendResult Run()
    {
        const TStoredMessage& message = Job.Send.Claimed.Message;
        // MarkResumed is called only when some part's outcome is unknown; its refusal counts as a
        // lost lease, before the phone is given anything.
        if (std::ranges::any_of(Job.Send.Claimed.Parts, OutcomeUnknown) && !Job.Store.MarkResumed(message.Id, Job.Claimer))
            return LoseLease();
        Result.State = TQueuedSendState::Sending;
        const TPartObserver observer{[this](int PartNo) { return Writing(PartNo); },
                                     [this](int PartNo, TPhoneResult Sent, const std::string& Reply,
                                            std::optional<int> PhoneRef) { Written(PartNo, Sent, Reply, PhoneRef); }};
        const TPhoneResult sent = RouteSendWith(
            Job.Route, [&](TPhone& Phone) { return Phone.SendPlanned(Planned, observer); }, Job.RouteBusy);
        // The state is tested besides the phone's result, because a lease lost while recording an
        // answer must not be overwritten by Judged.
        if (sent == TPhoneResult::Stopped || Result.State == TQueuedSendState::LeaseLost)
            return LoseLease();
        Result.State = TQueuedSendState::Judged;
        Result.Judgement = JudgeSubmit(sent, LastReply);
        Report(*Job.Route.Phone.load(), message.Number, Utf8ToWide(message.Text), sent, Result);
        return Result;
    }

private:
    // Before part PartNo goes: its writing record, but for the part opened with the claim.
    bool Writing(int PartNo)
    {
        if (Result.State == TQueuedSendState::LeaseLost)
            return false;
        // With part 1 submitted earlier and part 2 opened, Writing(2) clears Unwritten and records
        // nothing, then Writing(3) makes its own record. If the phone is never given part 2,
        // Unwritten stays 2 for the caller.
        if (PartNo == Result.Unwritten) {
            Result.Unwritten = 0;
            return true;
        }
        return Record(PartRecord(Job.Send, Job.RouteNo,
                                 {.PartNo = PartNo, .State = TPartState::Writing, .Reply = {}, .PhoneRef = std::nullopt}));
    }

    // After the phone's answer: the attempt's last part, or a failed one, waits for the
    // attempt's end; any other is recorded now.
    void Written(int PartNo, TPhoneResult Sent, const std::string& Reply, std::optional<int> PhoneRef)
    {
        // Kept for JudgeSubmit, which needs the reply to the last part answered.
        LastReply = Reply;
        const TPartRecord answered = PartRecord(
            Job.Send, Job.RouteNo, {.PartNo = PartNo, .State = PartStateAfter(Sent), .Reply = Reply, .PhoneRef = PhoneRef});
        // In a three-part text, an accepted part 1 or 2 is recorded at once, while part 3, or
        // whichever part fails, goes into LastPart.
        if (Sent != TPhoneResult::Ok || PartNo == Result.Parts)
            Result.LastPart = answered;
        else
            Record(answered);
    }

    // False once the lease is lost.
    bool Record(const TPartRecord& Part)
    {
        const TPartRecorded recorded = Job.Store.RecordPart(Part, Job.Claimer);
        // Delivery changes are reported before the lease is looked at, so they are announced even
        // when it turns out to be lost.
        for (const TDeliveryChange& change : recorded.Matched)
            ReportDeliveryChange(change);
        if (!recorded.Held)
            LoseLease();
        return recorded.Held;
    }

    // Record uses only the state this sets: Writing then refuses further parts, and Run returns it
    // instead of a judgement.
    TQueuedSendResult LoseLease()
    {
        Result.State = TQueuedSendState::LeaseLost;
        return Result;
    }

    // Both references must outlive the object; SendQueued builds it and runs it in one expression.
    const TQueuedSendJob& Job;
    const TPlannedText& Planned;
    TQueuedSendResult Result;
    std::string LastReply;
};

} // namespace

TClaimedSend PlanClaimed(const TMessageDetail& Claimed, TPhone& Phone)
{
    TClaimedSend send{.Claimed = Claimed, .Planned = std::nullopt, .Opened = 0};
    std::optional<TQueuePlan> plan = PlanQueueParts(Utf8ToWide(Claimed.Message.Text));
    if (!plan)
        return send;
    TPlannedText& text = send.Planned.emplace();
    text.Number = Claimed.Message.Number;
    text.Plan = std::move(*plan);
    text.Report = Claimed.Message.Report;
    // A resumed message must keep its reference, because the receiving phone joins parts by it. A
    // new one is the counter's low byte: 255 is followed by 0.
    text.Reference = static_cast<uint8_t>(
        Claimed.Message.Reference.value_or(static_cast<int>(Phone.RefCounter.fetch_add(1) & 0xFF)));
    text.Skipped.assign(text.Plan.Parts.size(), false);
    for (const TPartRecord& part : Claimed.Parts) {
        // Part numbers count from 1 and the flags from 0: part 2 of 3 submitted gives false, true,
        // false. Records numbered outside the plan are ignored.
        if (part.State == TPartState::Submitted && part.PartNo >= 1 && part.PartNo <= static_cast<int>(text.Skipped.size()))
            text.Skipped[static_cast<size_t>(part.PartNo - 1)] = true;
    }
    return send;
}

std::optional<TPartRecord> OpenFirstPart(TClaimedSend& Send, int RouteNo)
{
    if (!Send.Planned || std::ranges::any_of(Send.Claimed.Parts, OutcomeUnknown))
        return std::nullopt;
    const std::vector<bool>& skipped = Send.Planned->Skipped;
    const auto first = std::ranges::find(skipped, false);
    // Each part was already submitted, so Opened stays 0 and the claim records nothing.
    if (first == skipped.end())
        return std::nullopt;
    Send.Opened = static_cast<int>(first - skipped.begin()) + 1;
    return PartRecord(Send, RouteNo,
                      {.PartNo = Send.Opened, .State = TPartState::Writing, .Reply = {}, .PhoneRef = std::nullopt});
}

TQueuedSendResult SendQueued(const TQueuedSendJob& Job)
{
    // Without a plan the message is refused for good without touching the route, the phone or the
    // store.
    if (!Job.Send.Planned)
        return {.State = TQueuedSendState::Judged,
                .Judgement = {TSubmitVerdict::RefusedPermanent, TooManyParts},
                .Parts = 0,
                .LastPart = std::nullopt,
                .Unwritten = 0};
    return TQueuedSend(Job, *Job.Send.Planned).Run();
}
