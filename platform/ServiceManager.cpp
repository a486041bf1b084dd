/*
 * Answers what systemd told this process through its environment and sends it state messages; each
 * function stands alone and keeps no state.
 */
#include "platform/ServiceManager.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>

void NotifyServiceManager(const std::string& Assignments) { sd_notify(0, Assignments.c_str()); }

bool IsJournalStream(int Descriptor)
{
    const char* stream = std::getenv("JOURNAL_STREAM");
    uintmax_t device = 0;
    uintmax_t inode = 0;
    struct stat file {};
    // A missing or malformed variable gives false before Descriptor is looked at.
    if (stream == nullptr || std::sscanf(stream, "%" SCNuMAX ":%" SCNuMAX, &device, &inode) != 2)
        return false;
    return ::fstat(Descriptor, &file) == 0 && file.st_dev == device && file.st_ino == inode;
}

bool ServiceWatchdogExpected()
{
    uint64_t usec = 0;
    return sd_watchdog_enabled(0, &usec) > 0;
}
