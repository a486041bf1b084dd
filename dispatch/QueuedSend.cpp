/*
 * Turns a claimed message into phone submits and keeps the store's part records in step.
 * PlanClaimed splits the text, settles the reference and marks the parts already submitted.
 * OpenFirstPart can then supply the first part's Writing record, to be stored together with the
 * claim, and SendQueued does the sending. Its observer sees to it that a part is on record as
 * Writing before it is submitted, and stores the answers, except the final one, which goes back in
 * the result for the end of the attempt. Once the lease is lost, the send returns without a
 * judgement or an event.
 */
#include "dispatch/QueuedSend.h"

#include <algorithm>

#include "dispatch/DeliveryEvents.h"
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

// Writing is recorded before the submit, so a claimed part still in that state was begun without a
// known answer.
bool OutcomeUnknown(const TPartRecord& Part)
{
    return Part.State == TPartState::Writing;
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

TClaimedSend PlanClaimed(const TMessageDetail& Claimed, TPhone& Phone)
{
    TClaimedSend send{Claimed, std::nullopt, 0};
    // No plan means the text needs too many parts; Planned then stays empty and SendQueued refuses
    // the message for good.
    std::optional<TQueuePlan> plan = PlanQueueParts(Utf8ToWide(Claimed.Message.Text));
    if (!plan)
        return send;
    TPlannedText& text = send.Planned.emplace();
    text.Number = Claimed.Message.Number;
    text.Plan = std::move(*plan);
    text.Report = Claimed.Message.Report;
    // A stored reference is used again so that parts sent now carry the same one as parts sent
    // earlier. Otherwise the phone's counter gives its low byte, so 256 becomes 0.
    text.Reference = static_cast<uint8_t>(
        Claimed.Message.Reference.value_or(static_cast<int>(Phone.RefCounter.fetch_add(1) & 0xFF)));
    text.Skipped.assign(text.Plan.Parts.size(), false);
    for (const TPartRecord& part : Claimed.Parts) {
        // Part numbers count from 1 and Skipped from 0; the range check keeps a stored number that
        // does not fit the present plan from indexing outside it.
        if (part.State == TPartState::Submitted && part.PartNo >= 1 && part.PartNo <= static_cast<int>(text.Skipped.size()))
            text.Skipped[static_cast<size_t>(part.PartNo - 1)] = true;
    }
    return send;
}

std::optional<TPartRecord> OpenFirstPart(TClaimedSend& Send, int RouteNo)
{
    // With a part of unknown outcome nothing is opened: Opened stays 0, and SendQueued calls
    // MarkResumed before it records any part.
    if (!Send.Planned || std::ranges::any_of(Send.Claimed.Parts, OutcomeUnknown))
        return std::nullopt;
    const std::vector<bool>& skipped = Send.Planned->Skipped;
    const auto first = std::ranges::find(skipped, false);
    if (first == skipped.end())
        return std::nullopt;
    // If Skipped is {true, false, false}, the first false is at index 1 and part 2 is opened.
    Send.Opened = static_cast<int>(first - skipped.begin()) + 1;
    return TPartRecord{Send.Claimed.Message.Id, Send.Opened, static_cast<int>(skipped.size()), Send.Planned->Reference,
                       TPartState::Writing,     RouteNo,     {},                                NowMs(),
                       std::nullopt,            std::nullopt, std::nullopt,                      Send.Claimed.Message.Report};
}

TQueuedSendResult SendQueued(const TQueuedSendJob& Job)
{
    const TStoredMessage& message = Job.Send.Claimed.Message;
    if (!Job.Send.Planned)
        return {{TSubmitVerdict::RefusedPermanent, TooManyParts}, 0, false, std::nullopt, 0};
    const TPlannedText& planned = *Job.Send.Planned;
    TPhone& phone = *Job.Route.Phone.load();
    TQueuedSendResult result;
    result.Parts = static_cast<int>(planned.Plan.Parts.size());
    // Holds the part whose Writing record was stored with the claim, or 0. It is cleared when that
    // part begins, so a number left at the end names a part that was never started.
    result.Unwritten = Job.Send.Opened;
    if (std::ranges::any_of(Job.Send.Claimed.Parts, OutcomeUnknown))
        result.LeaseLost = !Job.Store.MarkResumed(message.Id, Job.Claimer);

    const auto part = [&](int PartNo, TPartState State, const std::string& Reply, std::optional<int> PhoneRef) {
        return TPartRecord{message.Id, PartNo,   result.Parts, planned.Reference, State, Job.RouteNo,
                           Reply,      NowMs(), PhoneRef,     std::nullopt,      std::nullopt,
                           message.Report};
    };
    const auto record = [&](const TPartRecord& Part) {
        const TPartRecorded recorded = Job.Store.RecordPart(Part, Job.Claimer);
        if (!recorded.Held)
            result.LeaseLost = true;
        for (const TDeliveryChange& change : recorded.Matched)
            ReportDeliveryChange(change);
        // LeaseLost is never reset, so a loss found while storing one part's answer also makes the
        // observer return false before the next part.
        return !result.LeaseLost;
    };
    std::string lastReply;
    const TPartObserver observer{
        [&](int PartNo) {
            // The opened part already has its Writing record, so a second store write is spared.
            if (PartNo != result.Unwritten)
                return record(part(PartNo, TPartState::Writing, {}, std::nullopt));
            result.Unwritten = 0;
            return true;
        },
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
    // The message may belong to another claimer by now, so its outcome is neither judged nor
    // reported here.
    if (result.LeaseLost)
        return result;
    // The verdict rests on the reply to the last part answered; it stays empty if no part got that
    // far.
    result.Judgement = JudgeSubmit(sent, lastReply);
    Report(phone, message.Number, Utf8ToWide(message.Text), sent, result);
    return result;
}
