#include "routing/SendReport.h"

#include "events/ReportEvent.h"
#include "phone/Phone.h"
#include "sms/SmsMessage.h"
#include "text/Cp1251.h"

namespace {

std::string Reported(int Kind, std::string Line)
{
    ReportEvent(Kind, Line);
    return Line;
}

} // namespace

std::optional<std::string> ReportSend(const TPhone& Phone, const TOutgoingText& Sms, TPhoneResult Result,
                                      const std::string& Origin)
{
    const std::string port = "serial port " + Phone.PortName();
    const std::string via = " to phone " + Sms.Number + " via SMSC " + Phone.Smsc;
    switch (Result) {
    case TPhoneResult::Ok:
        return Reported(KindPhoneOk, "Send SMS message from phone on " + port + via + ": " + WideToCp1251(Sms.Text) +
                                         Origin + ", sms parts " + std::to_string(Sms.Parts));
    case TPhoneResult::NoLink:
    case TPhoneResult::Timeout:
        return Reported(KindPhoneFailure, "Can not connect to phone (or phone not responding) on " + port +
                                              ", phone error code " + Sms.Result);
    case TPhoneResult::SubmitFailed:
        return Reported(KindPhoneFailure,
                        "Can not send SMS message from phone on " + port + via + ", phone error code " + Sms.Result);
    case TPhoneResult::InvalidLocation:
    case TPhoneResult::EmptyLocation:
    case TPhoneResult::TooLong:
    case TPhoneResult::BadReply:
    case TPhoneResult::Busy:
    case TPhoneResult::PhoneError:
    case TPhoneResult::NotSupported:
    case TPhoneResult::Stopped:
        break;
    }
    return std::nullopt;
}
