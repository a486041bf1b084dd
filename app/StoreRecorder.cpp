#include "app/StoreRecorder.h"

#include "events/ReportEvent.h"
#include "platform/Clock.h"
#include "store/MessageStore.h"
#include "text/Cp1251.h"

namespace {

void Record(TMessageStore& Store, const TFinishedMessage& Message)
{
    try {
        Store.Record(Message, NowMs());
    } catch (const EStoreError& Error) {
        ReportEvent(KindError, std::string("Can not record SMS message in message store: ") + Error.what());
    }
}

} // namespace

void TStoreRecorder::RecordSend(const TFinishedSend& Send)
{
    Record(Store, {true, Send.Number, WideToUtf8(Send.Text),
                   Send.Sent ? TMessageState::Sent : TMessageState::Failed, Send.RouteNo, Send.Parts,
                   Send.PhoneReply, std::nullopt});
}

void TStoreRecorder::RecordReceived(const TReceivedSms& Sms)
{
    Record(Store, {false, Sms.Sender, WideToUtf8(Sms.Text), TMessageState::Received, Sms.RouteNo, 1, "",
                   Sms.CentreTimeMs});
}
