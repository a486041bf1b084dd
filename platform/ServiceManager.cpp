#include "platform/ServiceManager.h"

#include <cstdint>
#include <systemd/sd-daemon.h>

void NotifyServiceManager(const std::string& Assignments) { sd_notify(0, Assignments.c_str()); }

bool ServiceWatchdogExpected()
{
    uint64_t usec = 0;
    return sd_watchdog_enabled(0, &usec) > 0;
}
