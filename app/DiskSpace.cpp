#include "app/DiskSpace.h"

#include <stdexcept>

void CheckFreeDiskSpace(const TSystemResult<uint64_t>& FreeBytes)
{
    if (FreeBytes && FreeBytes.Value() < MinFreeDiskBytes)
        throw std::runtime_error("Not enough free disk space");
}
