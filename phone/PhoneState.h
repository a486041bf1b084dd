#pragma once
#include <atomic>
#include <cstdint>

#include "phone/SharedText.h"

// What a phone last reported about itself and its port, as the state page shows it. Each
// field is written by one thread (the route's check thread, or the frame receiver) and read
// by others while it changes; each is read and replaced whole.
struct TPhoneState {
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
    TSharedText PortNumber;             // "12" of "COM12 baud=9600"; empty for a device path
    TSharedText DevicePath;             // "/dev/ttyUSB0" of "/dev/ttyUSB0 baud=115200"; else empty
    TSharedText OpenProblem;            // why the port last failed to open: "Permission denied"
    TSharedText PortSettings;           // the mode string actually applied
    TSharedText Model;
    TSharedText ProductionCode;         // frame protocol only, like the one below
    TSharedText HardwareVersion;
    TSharedText FirmwareVersion;
    std::atomic<bool> OtherMaker{false}; // AT: "+CGMI" names another maker than the old family

    // The port as events and pages name it: "COM12", or the device path.
    std::string PortName() const
    {
        const std::string path = DevicePath.Get();
        return path.empty() ? "COM" + PortNumber.Get() : path;
    }
};
