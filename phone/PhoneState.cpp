#include "phone/PhoneState.h"

#include "phone/PortString.h"
#include "phone/SerialErrors.h"

TCustomGSMPhone::TCustomGSMPhone(int32_t Type) : PhoneType(Type) {}

TCustomGSMPhone::~TCustomGSMPhone()
{
    ClosePort();
}

bool TCustomGSMPhone::OpenPort(const std::string& DevDir, const std::string& PortString)
{
    std::string settings = PortString;
    const std::string number = PortNumberOf(settings);
    if (PhoneType == 0)
        settings = FramePortSettings(number);
    PortSettings.Set(settings);
    PortNumber.Set(number);

    if (const int error = Port.Open(ResolveComPort(DevDir, number))) {
        LastError.Set(SerialErrorText(TSerialError::Open, error));
        Connected.store(false);
        return false;
    }
    if (const int error = Port.Configure(ApplyModeString(settings, DefaultLineSettings(PhoneType)))) {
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
void TCustomGSMPhone::ClosePort()
{
    Port.Close();
    Connected.store(false);
}

bool TCustomGSMPhone::WritePort(const void* Data, size_t Size)
{
    const int error = Port.Write(Data, Size);
    if (error != 0)
        LastError.Set(SerialErrorText(TSerialError::Write, error));
    return error == 0;
}

long TCustomGSMPhone::ReadPort(void* Buffer, size_t Size)
{
    const long got = Port.Read(Buffer, Size);
    if (got >= 0)
        return got;
    LastError.Set(SerialErrorText(TSerialError::Read, static_cast<int>(-got)));
    return -1;
}

bool TCustomGSMPhone::WaitPortReadable(int TimeoutMs)
{
    return Port.WaitReadable(TimeoutMs);
}
