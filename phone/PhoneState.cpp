/*
 * Opens, configures and closes a phone's serial port and passes reads, writes and waits on to it.
 * OpenPort goes from the port string to settings, open, line setup and worker start, and raises
 * Connected only once all of these have succeeded. A failed open, setup, read or write leaves its
 * text in LastError.
 */
#include "phone/PhoneState.h"

#include <system_error>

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
    // Replaced before PortSettings.Set, so that readers see the string applied rather than the one
    // passed in.
    if (PhoneType == 0)
        settings = FramePortSettings(number);
    PortSettings.Set(settings);
    PortNumber.Set(number);

    if (const TStatus opened = Port.Open(ResolveComPort(DevDir, number)); !opened) {
        LastError.Set(SerialErrorText(TSerialError::Open, opened.Error().Code()));
        Connected.store(false);
        return false;
    }
    if (const TStatus set = Port.Configure(ApplyModeString(settings, DefaultLineSettings(PhoneType))); !set) {
        LastError.Set(SerialErrorText(TSerialError::Setup, set.Error().Code()));
        // The port is already open here, so a refused setup has to close it again.
        ClosePort();
        return false;
    }
    // A worker that cannot start is thrown as an exception, not returned as false.
    if (const TStatus started = Resume(); !started)
        throw std::system_error(started.Error().Code(), std::generic_category());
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
    const TStatus written = Port.Write(Data, Size);
    if (!written)
        LastError.Set(SerialErrorText(TSerialError::Write, written.Error().Code()));
    return static_cast<bool>(written);
}

// Nothing read is a success and gives 0; -1 means the port failed.
long TCustomGSMPhone::ReadPort(void* Buffer, size_t Size)
{
    const TResult<size_t> got = Port.Read(Buffer, Size);
    if (got)
        return static_cast<long>(got.Value());
    LastError.Set(SerialErrorText(TSerialError::Read, got.Error().Code()));
    return -1;
}

bool TCustomGSMPhone::WaitPortReadable(int TimeoutMs)
{
    return Port.WaitReadable(TimeoutMs);
}
