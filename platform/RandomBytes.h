#pragma once
#include <cstddef>

#include "platform/SystemResult.h"

// Fills Buffer with Count bytes from the system's random source (getrandom), waiting for it
// to be seeded at boot; the system's error when it cannot.
TStatus FillRandomBytes(void* Buffer, size_t Count);
