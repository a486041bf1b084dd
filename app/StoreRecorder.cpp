#include "app/StoreRecorder.h"

#include "events/ReportEvent.h"
#include "platform/Clock.h"
#include "store/MessageStore.h"
#include "text/Cp1251.h"

namespace {

// Runs Write, reporting what the store refuses.
template <typename TWrite>
void Keep(TWrite Write)
{
    // Stops EStoreError only; other exceptions pass on to the caller.
    try {
        Write();
    } catch (const EStoreError& Error) {
        ReportEvent(KindError, std::string("Can not record SMS message in message store: ") + Error.what());
    }
}

} // namespace

void TStoreRecorder::RecordSend(const TFinishedSend& Send)
{
    const TFinishedMessage message{true, Send.Number, WideToUtf8(Send.Text),
                                   Send.Sent ? TMessageState::Sent : TMessageState::Failed, Send.RouteNo, Send.Parts,
                                   Send.PhoneReply, std::nullopt};
    Keep([&] { Store.Record(message, NowMs()); });
}

void TStoreRecorder::RecordReceived(const TReceivedSms& Sms)
{
    // Starts as part 1 of 1 without a reference, which is how a message that was not split is
    // stored.
    TReceivedPart part{Sms.Sender, WideToUtf8(Sms.Text), Sms.RouteNo, Sms.CentreTimeMs, std::nullopt, 1, 1, NowMs()};
    if (Sms.Part) {
        part.Reference = Sms.Part->Reference;
        part.Count = Sms.Part->Count;
        part.Sequence = Sms.Part->Sequence;
    }
    Keep([&] { Store.RecordReceived(part); });
}

// Reports are stored and matched by the store's side of delivery reports; until it is
// merged they are not kept.
void TStoreRecorder::RecordReport(const TReceivedReport&) {}
