#include "polling/StoreRecorder.h"

#include "routing/DeliveryEvents.h"
#include "events/ReportEvent.h"
#include "platform/Clock.h"
#include "sms/CentreTime.h"
#include "store/MessageStore.h"
#include "text/Cp1251.h"

namespace {

// Runs Write, reporting what the store refuses.
template <typename TWrite>
void Keep(TWrite Write)
{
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
    TReceivedPart part{Sms.Sender, WideToUtf8(Sms.Text), Sms.RouteNo, Sms.CentreTimeMs, std::nullopt, 1, 1, NowMs()};
    if (Sms.Part) {
        part.Reference = Sms.Part->Reference;
        part.Count = Sms.Part->Count;
        part.Sequence = Sms.Part->Sequence;
    }
    Keep([&] { Store.RecordReceived(part); });
}

void TStoreRecorder::RecordReport(const TReceivedReport& Received)
{
    const TStatusReport& r = Received.Report;
    TReportRecord report;
    report.Route = Received.RouteNo;
    report.Reference = r.Reference;
    report.Recipient = r.Recipient;
    report.CentreMs = CentreTimeMs(r.CentreTime, r.CentreZone);
    report.DischargeMs = CentreTimeMs(r.DischargeTime, r.DischargeZone);
    report.Status = r.Status;
    report.ReceivedMs = NowMs();
    Keep([&] { ReportDeliveryChange(Store.RecordReport(report, ReportWindowMs)); });
}
