#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "platform/SerialSettings.h"
#include "platform/SystemResult.h"

// The device behind "COM" + PortNumber: DevDir + "COM" + PortNumber when that path exists
// (a link the administrator or a test makes), otherwise /dev/ttyS<n-1> for a number n of at
// least 1, otherwise empty (no such device).
std::string ResolveComPort(const std::string& DevDir, const std::string& PortNumber);

// One serial device in exclusive use. Reads never wait: they return what is buffered. A write
// goes out whole under the port's write lock, so blocks of different threads never interleave.
// Open and Close belong to one owner thread; reads, writes and waits may come from any thread
// at any time: Close waits until none runs, so none uses a descriptor number reused meanwhile.
class TSerialPort {
public:
    TSerialPort() = default;
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Closes what was open, then opens Path. An empty path fails with ENOENT; a device another
    // process holds (its flock) fails with EWOULDBLOCK.
    TStatus Open(const std::string& Path);
    // Sets the line from Settings and raises DTR; a closed port fails with EBADF. A DTR
    // request the device refuses (a pseudo-terminal) is not a failure.
    TStatus Configure(const TSerialSettings& Settings);
    void Close();
    bool IsOpen() const { return Fd.load() >= 0; }

    // Writes every byte; a closed port fails with EBADF.
    TStatus Write(const void* Data, size_t Size);
    // The count of bytes read (0 when nothing waits); a closed port fails with EBADF.
    TSystemResult<size_t> Read(void* Buffer, size_t Size);
    // Waits up to TimeoutMs for a byte to read; true when one is there. A hang-up or a
    // closed port counts as no byte: the rest of the interval is slept.
    bool WaitReadable(int TimeoutMs);
    // A wait since the port was opened saw the line hung up (the device gone, or its far side
    // closed); false while closed.
    bool HungUp() const { return HangUp.load(); }

private:
    void CloseOpen();

    std::atomic<int> Fd{-1};
    std::atomic<bool> HangUp{false};
    std::shared_mutex UseLock; // shared by reads, writes and waits; Open and Close hold it alone
    std::mutex WriteLock;
};

// Drops the exclusive-use mark of every open port, for a process image about to be replaced
// (the descriptors themselves close on exec).
void ReleaseSerialPortsBeforeExec();
// Marks every open port for exclusive use again, when the new image could not be run.
void ReclaimSerialPortsAfterFailedExec();
