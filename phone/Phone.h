#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "phone/PhoneFamily.h"
#include "phone/PhoneLink.h"
#include "phone/PhoneLimits.h"
#include "phone/PhoneResult.h"
#include "phone/PhoneState.h"
#include "phone/nokia/NokiaWire.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"

struct TSmsMessage;
struct TOutgoingText;
struct TPlannedText;
struct TPartObserver;
class TPhoneProtocol;
enum class TAtExchange : int;

// What happened to a phone's port, as its worker tells it.
enum class TPortChange {
    Lost,     // closed after a failure; opened again every PortRetryMs
    Opened,   // opened again after it was lost or missing
    Reopened, // closed and opened again at once after the phone hung
};
const char* PortChangeName(TPortChange Change);

// One route's phone: its serial port, its link (TPhoneLink), what it last reported
// (TPhoneState), the protocol of its family and the worker thread (created suspended,
// resumed by OpenPort). An AT phone talks on the calling threads; a frame phone's receiver
// is the worker thread. The worker owns the port after OpenPort: a port that fails (a read or write error, a hang-up) is
// closed, and a closed one is opened again every PortRetryMs. A phone without a family has
// no protocol: its operations answer NotSupported, and its worker ends at once.
class TPhone : public TThread, public TPhoneState {
public:
    explicit TPhone(std::optional<TPhoneFamily> Family, const TPhoneLimits& Limits = {});
    ~TPhone() override;

    // Opens the device PortString names by its path (a character device only), or "COM" + its
    // port number (the device resolved under DevDir, which ends with "/", see ResolveComPort),
    // and sets its line from the mode string over the family's defaults; then resumes the
    // worker, also after a failure, which gives false with LastError and OpenProblem set.
    // Called once, before the worker runs.
    bool OpenPort(const std::string& DevDir, const std::string& PortString);
    void ClosePort();
    // The port failed since it was last opened; the worker closes it.
    bool PortLost() const { return Lost.load(); }

    // Told on the worker thread each time the port is closed after a failure (Lost), opened
    // again (Opened), or closed and opened again at once after its phone hung (Reopened).
    // Set before OpenPort.
    std::function<void(TPortChange Change)> OnPortChange;

    // The protocol found the phone silent for its hang limit: the worker closes the port and
    // opens it again at once; the phone counts as hung until it is connected again.
    void ReopenAfterHang();

    // Raw port operations for the protocols. A failure sets LastError ("Ошибка записи в
    // порт " / "Ошибка чтения из порта " + code).
    bool WritePort(const void* Data, size_t Size);
    // Bytes read without waiting (0 when none is there), or -1 on failure.
    long ReadPort(void* Buffer, size_t Size);
    // Waits up to TimeoutMs for a byte; a hang-up waits out the interval and gives false.
    bool WaitPortReadable(int TimeoutMs);

    // One AT exchange and its reply (AT phones only; any other gives Timeout).
    TAtExchange AtCommand(const std::string& Command, std::string& Reply);

    TPhoneResult ConnectPhone();
    TPhoneResult ReadNetworkState();
    TPhoneResult ReadPhoneStatus();
    TPhoneResult ReadMemoryStatus();
    TPhoneResult ReadSmsStatus();
    // Location: in for the frame protocol, out (the first message listed) for AT.
    TPhoneResult ReadMessage(int32_t& Location, TSmsMessage& Message);
    TPhoneResult DeleteMessage(int32_t Location);
    // Message.ResultText gets the phone's answer (AT: reference, error number or "No link").
    TPhoneResult SubmitMessage(TSmsMessage& Message);
    // The status-report units (hex) the phone sent by itself since the last call, oldest first.
    std::vector<std::string> TakeReportUnits();

    // Puts Sms.Text on the air to Sms.Number: 7-bit, or UCS2 when any character is 128 or
    // above; a text longer than one part (140 / 65 characters) goes in concatenated parts
    // that share one reference, with a pause after each, every part tried. Sets Sms.Parts,
    // appends to Sms.Result ("17" for one part, "1:17,2:18," for two) and returns the result
    // of the first part that failed, Ok when none did. The send holds the link (Sending). A
    // text of more than 255 parts is TooLong at once, nothing sent. The caller holds the
    // route's lock.
    TPhoneResult SendSms(TOutgoingText& Sms);
    // Puts the parts of Text's plan on the air in order, with a pause after each part of a
    // concatenated text, skipping those already submitted, and stops at the first that fails
    // (its result) or that Observer stops (Stopped). The send holds the link (Sending). The caller
    // holds the route's lock.
    TPhoneResult SendPlanned(const TPlannedText& Text, const TPartObserver& Observer);

    const std::optional<TPhoneFamily> Family;
    // Where the link stands (TLinkState), read whole by Link.Now(); moved by the worker, the
    // protocol and the sends, each through Link.Apply.
    TPhoneLink Link;

    // The identity message's bytes, written by the frame receiver before it answers the
    // identity request.
    std::array<uint8_t, NokiaWire::IdentitySize> IdentityBytes{};

    // SMS centre number for every submit; may be empty. Set at start-up before OpenPort.
    std::string Smsc;
    // The SIM's PIN, entered when the SIM asks; may be empty. Set at start-up before OpenPort;
    // never shown or logged.
    std::string SimPin;

    // The low byte is the reference of the next concatenated text; one step per SendSms.
    std::atomic<uint32_t> RefCounter{0};

private:
    void Execute() override;
    bool OpenDevice();
    bool WaitRetry();
    void MarkLost(const TSystemError& Error);
    void MarkLost();
    void TellPortChange(TPortChange Change) const;
    int PartPauseMs() const; // after each part of a concatenated text

    TSerialPort Port;
    // The hand-over to the worker: any thread's failure sets Lost (after closing the link),
    // ReopenAfterHang sets ReopenWanted first; the worker clears them.
    std::atomic<bool> Lost{false};
    std::atomic<bool> ReopenWanted{false};
    std::string DevDir;   // set by OpenPort, then read by the worker only
    std::string Settings; // the mode string, likewise
    std::unique_ptr<TPhoneProtocol> Protocol; // after Port, so it goes first
    const TSendLimits SendLimits;
    const int PortRetryMs;
};
