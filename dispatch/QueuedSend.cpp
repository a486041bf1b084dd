#include "dispatch/QueuedSend.h"

#include <algorithm>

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
    return Part.State == TPartState::Writing;
}

TPlannedText Planned(const TQueuedSendJob& Job, TQueuePlan Plan, TPhone& Phone)
{
    TPlannedText text;
    text.Number = Job.Claimed.Message.Number;
    text.Plan = std::move(Plan);
    text.Report = Job.Claimed.Message.Report;
    text.Reference = static_cast<uint8_t>(Job.Claimed.Message.Reference.value_or(
        static_cast<int>(Phone.RefCounter.fetch_add(1) & 0xFF)));
    text.Skipped.assign(text.Plan.Parts.size(), false);
    for (const TPartRecord& part : Job.Claimed.Parts) {
        if (part.State == TPartState::Submitted && part.PartNo >= 1 && part.PartNo <= static_cast<int>(text.Skipped.size()))
            text.Skipped[static_cast<size_t>(part.PartNo - 1)] = true;
    }
    return text;
}

// A part's state after the phone's answer: a refusal is known, a link failure leaves the
// outcome unknown (the phone may have sent it).
TPartState PartStateAfter(TPhoneResult Result)
{
    if (Result == TPhoneResult::Ok)
        return TPartState::Submitted;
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

} // namespace

TQueuedSendResult SendQueued(const TQueuedSendJob& Job)
{
    const TStoredMessage& message = Job.Claimed.Message;
    const std::u16string text = Utf8ToWide(message.Text);
    std::optional<TQueuePlan> plan = PlanQueueParts(text);
    if (!plan)
        return {{TSubmitVerdict::RefusedPermanent, TooManyParts}, 0, false, std::nullopt};
    TPhone& phone = *Job.Route.Phone.load();
    const TPlannedText planned = Planned(Job, std::move(*plan), phone);
    TQueuedSendResult result;
    result.Parts = static_cast<int>(planned.Plan.Parts.size());
    if (std::ranges::any_of(Job.Claimed.Parts, OutcomeUnknown))
        result.LeaseLost = !Job.Store.MarkResumed(message.Id, Job.Claimer);

    const auto part = [&](int PartNo, TPartState State, const std::string& Reply, std::optional<int> PhoneRef) {
        return TPartRecord{message.Id, PartNo, result.Parts, planned.Reference, State, Job.RouteNo,
                           Reply,      NowMs(), PhoneRef};
    };
    const auto record = [&](const TPartRecord& Part) {
        if (!Job.Store.RecordPart(Part, Job.Claimer))
            result.LeaseLost = true;
        return !result.LeaseLost;
    };
    std::string lastReply;
    const TPartObserver observer{
        [&](int PartNo) { return record(part(PartNo, TPartState::Writing, {}, std::nullopt)); },
        [&](int PartNo, TPhoneResult Result, const std::string& Reply, std::optional<int> PhoneRef) {
            lastReply = Reply;
            const TPartRecord answered = part(PartNo, PartStateAfter(Result), Reply, PhoneRef);
            // A failed part ends the send as the last part does.
            if (Result != TPhoneResult::Ok || PartNo == result.Parts)
                result.LastPart = answered;
            else
                record(answered);
        }};
    if (result.LeaseLost)
        return result;
    const TPhoneResult sent = RouteSendWith(
        Job.Route, [&](TPhone& Phone) { return Phone.SendPlanned(planned, observer); }, Job.RouteBusy);
    if (result.LeaseLost)
        return result;
    result.Judgement = JudgeSubmit(sent, lastReply);
    Report(phone, message.Number, text, sent, result);
    return result;
}
