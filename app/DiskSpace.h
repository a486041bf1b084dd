#pragma once
#include <cstdint>

#include "platform/SystemResult.h"

// Start-up refuses to run with less than 10 MiB free on the file system of the current
// directory.
inline constexpr uint64_t MinFreeDiskBytes = 10 * 1048576ULL;

// Raises std::runtime_error "Not enough free disk space" when FreeBytes is known and below
// MinFreeDiskBytes; exactly 10485760 bytes pass. An unknown amount (the query failed) passes.
void CheckFreeDiskSpace(const TSystemResult<uint64_t>& FreeBytes);
