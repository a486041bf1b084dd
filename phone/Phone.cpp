#include "phone/Phone.h"

#include <system_error>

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

    if (const TStatus opened = Port.Open(ResolveComPort(DevDir, number)); !opened) {
        LastError.Set(SerialErrorText(TSerialError::Open, opened.Error().Code()));
        Connected.store(false);
        return false;
    }
    if (const TStatus set = Port.Configure(ApplyModeString(settings, DefaultLineSettings(Family))); !set) {
        LastError.Set(SerialErrorText(TSerialError::Setup, set.Error().Code()));
        ClosePort();
        return false;
    }
    if (const TStatus started = Resume(); !started)
        throw std::system_error(started.Error().Code(), std::generic_category());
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
    const TStatus written = Port.Write(Data, Size);
    if (!written)
        LastError.Set(SerialErrorText(TSerialError::Write, written.Error().Code()));
    return static_cast<bool>(written);
}

long TPhone::ReadPort(void* Buffer, size_t Size)
{
    const TResult<size_t> got = Port.Read(Buffer, Size);
    if (got)
        return static_cast<long>(got.Value());
    LastError.Set(SerialErrorText(TSerialError::Read, got.Error().Code()));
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
