#include "phone/Phone.h"

#include "phone/PortString.h"
#include "phone/SerialErrors.h"
#include "phone/at/AtProtocol.h"
#include "phone/nokia/NokiaProtocol.h"

namespace {

std::unique_ptr<TPhoneProtocol> CreateProtocol(TPhone& Phone, const TPhoneLimits& Limits)
{
    if (!Phone.Family)
        return nullptr;
    switch (*Phone.Family) {
    case TPhoneFamily::NokiaFrames:
        return std::make_unique<TNokiaProtocol>(Phone, Limits.Nokia);
    case TPhoneFamily::SiemensAt:
        return std::make_unique<TAtProtocol>(Phone, Limits.At);
    }
    return nullptr;
}

} // namespace

TPhone::TPhone(std::optional<TPhoneFamily> Family, const TPhoneLimits& Limits)
    : Family(Family), Protocol(CreateProtocol(*this, Limits)), SendLimits(Limits.Send)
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

bool TPhone::OpenPort(const std::string& DevDir, const std::string& PortString)
{
    std::string settings = PortString;
    const std::string number = PortNumberOf(settings);
    if (Family == TPhoneFamily::NokiaFrames)
        settings = FramePortSettings(number);
    PortSettings.Set(settings);
    PortNumber.Set(number);

    if (const int error = Port.Open(ResolveComPort(DevDir, number))) {
        LastError.Set(SerialErrorText(TSerialError::Open, error));
        Connected.store(false);
        return false;
    }
    if (const int error = Port.Configure(ApplyModeString(settings, DefaultLineSettings(Family)))) {
        LastError.Set(SerialErrorText(TSerialError::Setup, error));
        ClosePort();
        return false;
    }
    Resume();
    Connected.store(true);
    return true;
}

// The worker keeps running: an AT phone's worker only idles, and the frame receiver waits
// for Connected.
void TPhone::ClosePort()
{
    Port.Close();
    Connected.store(false);
}

bool TPhone::WritePort(const void* Data, size_t Size)
{
    const int error = Port.Write(Data, Size);
    if (error != 0)
        LastError.Set(SerialErrorText(TSerialError::Write, error));
    return error == 0;
}

long TPhone::ReadPort(void* Buffer, size_t Size)
{
    const long got = Port.Read(Buffer, Size);
    if (got >= 0)
        return got;
    LastError.Set(SerialErrorText(TSerialError::Read, static_cast<int>(-got)));
    return -1;
}

bool TPhone::WaitPortReadable(int TimeoutMs)
{
    return Port.WaitReadable(TimeoutMs);
}

TAtExchange TPhone::AtCommand(const std::string& Command, std::string& Reply)
{
    Reply.clear();
    if (Family != TPhoneFamily::SiemensAt)
        return TAtExchange::Timeout;
    return static_cast<TAtProtocol&>(*Protocol).AtCommand(Command, Reply);
}

TPhoneResult TPhone::ConnectPhone()
{
    return Protocol ? Protocol->ConnectPhone() : TPhoneResult::NotSupported;
}

TPhoneResult TPhone::ReadNetworkState()
{
    return Protocol ? Protocol->ReadNetworkState() : TPhoneResult::NotSupported;
}

TPhoneResult TPhone::ReadPhoneStatus()
{
    return Protocol ? Protocol->ReadPhoneStatus() : TPhoneResult::NotSupported;
}

TPhoneResult TPhone::ReadMemoryStatus()
{
    return Protocol ? Protocol->ReadMemoryStatus() : TPhoneResult::NotSupported;
}

TPhoneResult TPhone::ReadSmsStatus()
{
    return Protocol ? Protocol->ReadSmsStatus() : TPhoneResult::NotSupported;
}

TPhoneResult TPhone::ReadMessage(int32_t& Location, TSmsMessage& Message)
{
    return Protocol ? Protocol->ReadMessage(Location, Message) : TPhoneResult::NotSupported;
}

TPhoneResult TPhone::DeleteMessage(int32_t Location)
{
    return Protocol ? Protocol->DeleteMessage(Location) : TPhoneResult::NotSupported;
}

TPhoneResult TPhone::SubmitMessage(TSmsMessage& Message)
{
    return Protocol ? Protocol->SubmitMessage(Message) : TPhoneResult::NotSupported;
}
