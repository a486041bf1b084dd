#pragma once
#include <cstddef>
#include <string>

#include "platform/SerialSettings.h"
#include "platform/SystemResult.h"

// The controlling side of a pseudo-terminal, standing in for a device at the far end of a
// serial line. It keeps its own descriptor of the terminal side open, so the far end's program
// may open and close the device while this side never sees a hang-up.
class TPseudoTerminal {
public:
    TPseudoTerminal() = default;
    ~TPseudoTerminal();
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

    TStatus Open();
    // The terminal side's device, such as /dev/pts/4.
    const std::string& DevicePath() const { return Device; }
    // Makes Path a symbolic link to the device, replacing what was there.
    TStatus LinkTo(const std::string& Path) const;

    // Writes every byte.
    TStatus Write(const void* Data, size_t Size);
    // Bytes read (0 when nothing waits).
    TSystemResult<size_t> Read(void* Buffer, size_t Size);
    // Waits up to TimeoutMs (negative: no limit) for a byte to read.
    bool WaitReadable(int TimeoutMs);
    // The line settings the terminal side has been given (baud, data, parity, stop, flow).
    TSystemResult<TSerialSettings> LineSettings() const;

    // From now on notes each flush of the terminal side's queues, which a serial port's owner
    // does as it opens the device (as a modem sees DTR rise again).
    TStatus WatchFlushes();
    // Flushes noted since the last call; reads note them as they come.
    int TakeFlushes();

private:
    int Master = -1;
    bool Packets = false; // reads come as packets: a status byte, then data when it is 0
    int Flushes = 0;
    int Slave = -1;
    std::string Device;
};
