#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "phone/nokia/NokiaWire.h"
#include "phone/SharedText.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"

// A phone on a serial port: the port, the last known state of the phone, and the worker
// thread (created suspended, resumed by OpenPort). The state fields are written by one thread
// (the route's check thread, or the frame receiver) and read by others (the state page) while
// they change; each is read and replaced whole.
class TCustomGSMPhone : public TThread {
public:
    ~TCustomGSMPhone() override;

    // Opens "COM" + the port number of PortString (the device resolved under DevDir, which
    // ends with "/", see ResolveComPort) and sets its line from the mode string over the
    // phone type's defaults; then resumes the worker. False with LastError set on failure.
    bool OpenPort(const std::string& DevDir, const std::string& PortString);
    void ClosePort();

    // Raw port operations for the protocols. A failure sets LastError ("Ошибка записи в
    // порт " / "Ошибка чтения из порта " + code).
    bool WritePort(const void* Data, size_t Size);
    // Bytes read without waiting (0 when none is there), or -1 on failure.
    long ReadPort(void* Buffer, size_t Size);
    // Waits up to TimeoutMs for a byte; a hang-up waits out the interval and gives false.
    bool WaitPortReadable(int TimeoutMs);

    const int32_t PhoneType;           // 0 frame protocol, 1 AT commands
    std::atomic<bool> Connected{false}; // the port is open
    std::atomic<bool> Sending{false};   // a send holds the phone; AT operations answer 23

    TSharedText RfLevel;
    TSharedText BatteryLevel;
    std::atomic<int32_t> MemoryUsed{0}; // frame protocol only, like the three below
    std::atomic<int32_t> MemoryFree{0};
    std::atomic<int32_t> SmsUnread{0};
    std::atomic<int32_t> SmsTotal{0};
    TSharedText PhoneState;             // frame protocol only
    TSharedText PowerSource;
    TSharedText NetworkCode;
    TSharedText NetworkStatus;
    TSharedText Lac;
    TSharedText CellId;
    TSharedText LastError;              // last port error text; never reset on success
    TSharedText PortNumber;             // "12" of "COM12 baud=9600"
    TSharedText PortSettings;           // the mode string actually applied
    TSharedText Model;
    TSharedText ProductionCode;         // frame protocol only, like the one below
    TSharedText HardwareVersion;
    TSharedText FirmwareVersion;

    // The identity message's bytes, written by the frame receiver.
    std::array<uint8_t, NokiaWire::IdentitySize> IdentityBytes{};

    // SMS centre number for every submit; may be empty. Set at start-up before OpenPort.
    std::string Smsc;

protected:
    explicit TCustomGSMPhone(int32_t Type);

private:
    TSerialPort Port;
};
