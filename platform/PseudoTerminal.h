#pragma once
#include <cstddef>
#include <string>

#include "platform/SerialSettings.h"
#include "platform/SystemResult.h"

// The controlling side of a pseudo-terminal, standing in for a device at the far end of a
// serial line. It keeps its own descriptor of the terminal side open, so the far end's program
// may open and close the device while this side never sees a hang-up. That descriptor also
// keeps the terminal's exclusive-use mark (TIOCEXCL) after the far end's program is gone, even
// when it was killed, unless EndMarkAtClose ends it.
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
    // Waits up to TimeoutMs (negative: no limit) for a byte to read; after EndMarkAtClose it
    // also ends the mark at the closes meanwhile.
    bool WaitReadable(int TimeoutMs);
    // The line settings the terminal side has been given (baud, data, parity, stop, flow).
    TSystemResult<TSerialSettings> LineSettings() const;

    // From now on notes each flush of the terminal side's queues, which a serial port's owner
    // does as it opens the device (as a modem sees DTR rise again).
    TStatus WatchFlushes();
    // Flushes noted since the last call; reads note them as they come.
    int TakeFlushes();

    // From now on ends the exclusive-use mark each time a descriptor the far end opened on the
    // terminal side closes (inotify on the device, read by WaitReadable), as a device's mark
    // ends with its user, so a program killed while it held the line does not keep the next
    // one out. Closes are not counted (inotify merges like events that wait unread): a close
    // while another program holds the line ends its mark too, but only a program the mark
    // does not keep out (CAP_SYS_ADMIN) opens a marked line besides its holder.
    TStatus EndMarkAtClose();

private:
    int Master = -1;
    bool Packets = false; // reads come as packets: a status byte, then data when it is 0
    int Flushes = 0;
    int Slave = -1;
    int Closes = -1; // the inotify watch of the terminal side's closes
    std::string Device;

    void TakeCloses();
};
