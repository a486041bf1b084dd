#include "routing/FinishedSend.h"

#include "sms/SmsMessage.h"

TFinishedSend FinishedSendOf(const TOutgoingText& Sms, int RouteNo, TPhoneResult Result)
{
    const bool sent = Result == TPhoneResult::Ok;
    std::string reply = Sms.Result;
    if (!sent && reply.empty())
        reply = PhoneResultName(Result);
    return {Sms.Number, Sms.Text, RouteNo, Sms.Parts, sent, reply};
}
