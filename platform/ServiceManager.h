#pragma once
#include <string>

// The service manager that started the process (systemd, through NOTIFY_SOCKET). Without one
// every call does nothing, so a gateway started by hand behaves as before.

// Sends newline-separated assignments ("READY=1", "STATUS=...") to the manager. The
// environment stays as it is: the image a restart in place runs speaks to the same socket.
void NotifyServiceManager(const std::string& Assignments);

// Whether Descriptor is the journal's stream the manager connected it to: JOURNAL_STREAM
// ("DEVICE:INODE") names the same file. A child whose output was redirected sees another.
bool IsJournalStream(int Descriptor);

// Whether the manager expects "WATCHDOG=1" from this process (WATCHDOG_USEC is set).
bool ServiceWatchdogExpected();
