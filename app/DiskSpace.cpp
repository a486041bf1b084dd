#include "app/DiskSpace.h"

#include <stdexcept>

void CheckFreeDiskSpace(std::optional<uint64_t> FreeBytes)
{
    if (FreeBytes && *FreeBytes < MinFreeDiskBytes)
        throw std::runtime_error("Not enough free disk space");
}
