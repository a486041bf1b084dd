/*
 * Keeps one serial port working for its protocol and passes the phone operations on to that
 * protocol. OpenPort stores the settings, tries the port once on the calling thread and resumes
 * the worker, which from then on runs the protocol, closes a failed port and opens it again.
 * Failures reach the worker through Lost and ReopenWanted, while Link shows where the port stands.
 * The order in which these are set matters, since the worker may act as soon as Lost is true.
 */
#include "phone/Phone.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "phone/PortString.h"
#include "phone/SerialErrors.h"
#include "phone/at/AtProtocol.h"
#include "phone/nokia/NokiaProtocol.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace {

constexpr const char* NotCharacterDevice = "not a character device";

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

// The protocol is made while the phone is still being built: Family, Link and Port are ready by
// then, SendLimits and PortRetryMs are not, so a protocol's constructor must not use those two.
TPhone::TPhone(std::optional<TPhoneFamily> Family, const TPhoneLimits& Limits)
    : Family(Family), Link(Family == TPhoneFamily::SiemensAt), Protocol(CreateProtocol(*this, Limits)), SendLimits(Limits.Send), PortRetryMs(Limits.PortRetryMs)
{
}

// The worker uses the protocol and the port: it ends before either goes.
TPhone::~TPhone()
{
    Terminate();
    WaitFor();
    ClosePort();
}

// The protocol's worker runs while the port works; a lost port is closed and retried.
void TPhone::Execute()
{
    if (!Protocol)
        return;
    while (!Terminated()) {
        if (Link.Now().PortOpen()) {
            Protocol->RunWorker();
            if (!PortLost())
                continue;
            ClosePort();
            // The exchange takes the wish and clears it in one step, so a reopen that fails is
            // told as Lost and falls back to the timed retries.
            if (ReopenWanted.exchange(false) && OpenDevice())
                TellPortChange(TPortChange::Reopened);
            else
                TellPortChange(TPortChange::Lost);
        } else if (WaitRetry() && OpenDevice()) {
            TellPortChange(TPortChange::Opened);
        }
    }
}

bool TPhone::OpenPort(const std::string& Dir, const std::string& PortString)
{
    const std::string device = DevicePathOf(PortString);
    const std::string number = device.empty() ? PortNumberOf(PortString) : std::string();
    Settings = PortString;
    // A frame phone's mode string comes from FramePortSettings; of PortString only the path or the
    // port number is used.
    if (Family == TPhoneFamily::NokiaFrames)
        Settings = FramePortSettings(device.empty() ? "COM" + number : device);
    PortSettings.Set(Settings);
    // A path may hold what the mode string reads as keywords: only the words after it count.
    if (!device.empty())
        Settings = Settings.substr(Settings.find(device) + device.size());
    DevicePath.Set(device);
    PortNumber.Set(number);
    DevDir = Dir;
    const bool opened = OpenDevice();
    // Resumed even when the port did not open, because the worker does the retries. DevDir and
    // Settings must be set before this, as the worker reads them without a lock.
    if (const TStatus started = Resume(); !started)
        throw std::system_error(started.Error().Code(), std::generic_category());
    return opened;
}

bool TPhone::OpenDevice()
{
    const std::string device = DevicePath.Get();
    // A missing path goes on to Port.Open, whose system error then says why; only something that
    // exists and is no character device stops here.
    if (!device.empty() && FileExists(device) && !IsCharacterDevice(device)) {
        OpenProblem.Set(NotCharacterDevice);
        return false;
    }
    const std::string path = device.empty() ? ResolveComPort(DevDir, PortNumber.Get()) : device;
    if (const TStatus opened = Port.Open(path); !opened) {
        LastError.Set(SerialErrorText(TSerialError::Open, opened.Error().Code()));
        OpenProblem.Set(opened.Error().Text());
        return false;
    }
    if (const TStatus set = Port.Configure(ApplyModeString(Settings, DefaultLineSettings(Family))); !set) {
        LastError.Set(SerialErrorText(TSerialError::Setup, set.Error().Code()));
        OpenProblem.Set(set.Error().Text());
        ClosePort();
        return false;
    }
    // Cleared before the link shows the port open: done after, it could wipe out a failure that
    // another thread marked in between.
    Lost.store(false);
    Link.Apply({TLinkChange::PortOpened});
    return true;
}

// False when the thread was told to stop meanwhile.
bool TPhone::WaitRetry()
{
    constexpr int StepMs = 100;
    // Short steps let a stop be noticed within about 100 ms; a retry time of 250 sleeps 100, 100
    // and 50.
    for (int left = PortRetryMs; left > 0 && !Terminated(); left -= StepMs)
        SleepMs(std::min(left, StepMs));
    return !Terminated();
}

void TPhone::ClosePort()
{
    Port.Close();
    Link.Apply({TLinkChange::PortClosed});
}

// A closed port (EBADF) is no failure of the device: the worker closed it itself.
void TPhone::MarkLost(const TSystemError& Error)
{
    if (Error.Code() != EBADF)
        MarkLost();
}

void TPhone::MarkLost()
{
    // The link closes first: once Lost is true the worker may reopen the port, and a PortClosed
    // applied after that would mark the new opening as closed.
    Link.Apply({TLinkChange::PortClosed});
    Lost.store(true);
}

void TPhone::TellPortChange(TPortChange Change) const
{
    if (OnPortChange)
        OnPortChange(Change);
}

void TPhone::ReopenAfterHang()
{
    // Set before Lost, which the worker acts on; the other way round it could miss the wish and
    // wait PortRetryMs.
    ReopenWanted.store(true);
    Link.Apply({TLinkChange::PhoneHung});
    Lost.store(true);
}

const char* PortChangeName(TPortChange Change)
{
    switch (Change) {
    case TPortChange::Lost: return "lost";
    case TPortChange::Opened: return "opened";
    case TPortChange::Reopened: return "reopened";
    }
    return "?";
}

bool TPhone::WritePort(const void* Data, size_t Size)
{
    const TStatus written = Port.Write(Data, Size);
    if (!written) {
        LastError.Set(SerialErrorText(TSerialError::Write, written.Error().Code()));
        MarkLost(written.Error());
    }
    return static_cast<bool>(written);
}

long TPhone::ReadPort(void* Buffer, size_t Size)
{
    const TSystemResult<size_t> got = Port.Read(Buffer, Size);
    // 0 bytes is a success here; only an error gives -1.
    if (got)
        return static_cast<long>(got.Value());
    LastError.Set(SerialErrorText(TSerialError::Read, got.Error().Code()));
    MarkLost(got.Error());
    return -1;
}

bool TPhone::WaitPortReadable(int TimeoutMs)
{
    const bool readable = Port.WaitReadable(TimeoutMs);
    // Asked only when nothing is readable, so bytes that came before a hang-up can still be read;
    // a plain time-out does not mark the port lost.
    if (!readable && Port.HungUp())
        MarkLost();
    return readable;
}

TAtExchange TPhone::AtCommand(const std::string& Command, std::string& Reply)
{
    Reply.clear();
    // Guards the cast below: CreateProtocol makes a TAtProtocol for this family and no other.
    if (Family != TPhoneFamily::SiemensAt)
        return TAtExchange::Timeout;
    return static_cast<TAtProtocol&>(*Protocol).AtCommand(Command, Reply);
}

// Like the operations after it, relies on Protocol being null only for a phone without a usable
// family.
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

std::vector<std::string> TPhone::TakeReportUnits()
{
    return Protocol ? Protocol->TakeReportUnits() : std::vector<std::string>{};
}
