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

TPhone::TPhone(int32_t PhoneType, const TPhoneLimits& Limits)
    : TCustomGSMPhone(PhoneType), Protocol(CreateProtocol(*this, Limits)), SendLimits(Limits.Send)
{
}

// The worker uses the protocol and the port: it ends before either goes.
TPhone::~TPhone()
{
    Terminate();
    WaitFor();
    ClosePort();
}

void TPhone::Execute()
{
    if (Protocol)
        Protocol->RunWorker();
}

int TPhone::AtCommand(const std::string& Command, std::string& Reply)
{
    Reply.clear();
    if (PhoneType != 1)
        return gsmTimeout;
    return static_cast<TAtProtocol&>(*Protocol).AtCommand(Command, Reply);
}

int TPhone::ConnectPhone()
{
    return Protocol ? Protocol->ConnectPhone() : gsmNotSupported;
}

int TPhone::ReadNetworkState()
{
    return Protocol ? Protocol->ReadNetworkState() : gsmNotSupported;
}

int TPhone::ReadPhoneStatus()
{
    return Protocol ? Protocol->ReadPhoneStatus() : gsmNotSupported;
}

int TPhone::ReadMemoryStatus()
{
    return Protocol ? Protocol->ReadMemoryStatus() : gsmNotSupported;
}

int TPhone::ReadSmsStatus()
{
    return Protocol ? Protocol->ReadSmsStatus() : gsmNotSupported;
}

int TPhone::ReadMessage(int32_t& Location, TSmsMessage& Message)
{
    return Protocol ? Protocol->ReadMessage(Location, Message) : gsmNotSupported;
}

int TPhone::DeleteMessage(int32_t Location)
{
    return Protocol ? Protocol->DeleteMessage(Location) : gsmNotSupported;
}

int TPhone::SubmitMessage(TSmsMessage& Message)
{
    return Protocol ? Protocol->SubmitMessage(Message) : gsmNotSupported;
}
