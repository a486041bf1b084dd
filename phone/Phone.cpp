#include "phone/Phone.h"

#include "phone/at/AtProtocol.h"
#include "phone/nokia/NokiaProtocol.h"

namespace {

std::unique_ptr<TPhoneProtocol> CreateProtocol(TCustomGSMPhone& Phone, const TPhoneLimits& Limits)
{
    switch (Phone.PhoneType) {
    case 0:
        return std::make_unique<TNokiaProtocol>(Phone, Limits.Nokia);
    case 1:
        return std::make_unique<TAtProtocol>(Phone, Limits.At);
    default:
        return nullptr;
    }
}

} // namespace

TGSMPhone::TGSMPhone(int32_t PhoneType, const TPhoneLimits& Limits)
    : TCustomGSMPhone(PhoneType), Protocol(CreateProtocol(*this, Limits)), SendLimits(Limits.Send)
{
}

// The worker uses the protocol and the port: it ends before either goes.
TGSMPhone::~TGSMPhone()
{
    Terminate();
    WaitFor();
    ClosePort();
}

void TGSMPhone::Execute()
{
    if (Protocol)
        Protocol->RunWorker();
}

int TGSMPhone::AtCommand(const std::string& Command, std::string& Reply)
{
    Reply.clear();
    if (PhoneType != 1)
        return gsmTimeout;
    return static_cast<TAtProtocol&>(*Protocol).AtCommand(Command, Reply);
}

int TGSMPhone::ConnectPhone()
{
    return Protocol ? Protocol->ConnectPhone() : gsmNotSupported;
}

int TGSMPhone::ReadNetworkState()
{
    return Protocol ? Protocol->ReadNetworkState() : gsmNotSupported;
}

int TGSMPhone::ReadPhoneStatus()
{
    return Protocol ? Protocol->ReadPhoneStatus() : gsmNotSupported;
}

int TGSMPhone::ReadMemoryStatus()
{
    return Protocol ? Protocol->ReadMemoryStatus() : gsmNotSupported;
}

int TGSMPhone::ReadSmsStatus()
{
    return Protocol ? Protocol->ReadSmsStatus() : gsmNotSupported;
}

int TGSMPhone::ReadMessage(int32_t& Location, TGSM_SMSMessage& Message)
{
    return Protocol ? Protocol->ReadMessage(Location, Message) : gsmNotSupported;
}

int TGSMPhone::DeleteMessage(int32_t Location)
{
    return Protocol ? Protocol->DeleteMessage(Location) : gsmNotSupported;
}

int TGSMPhone::SubmitMessage(TGSM_SMSMessage& Message)
{
    return Protocol ? Protocol->SubmitMessage(Message) : gsmNotSupported;
}
