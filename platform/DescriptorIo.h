#pragma once
#include <cstddef>

#include "platform/SystemResult.h"

// Reads and writes on a device descriptor, blocking or not, for the serial port and the
// pseudo-terminal.

// Writes every byte (waiting while a non-blocking descriptor is full).
TStatus WriteAll(int Fd, const void* Data, size_t Size);
// The count of bytes read without waiting (0 when none is there).
TSystemResult<size_t> ReadAvailable(int Fd, void* Buffer, size_t Size);
