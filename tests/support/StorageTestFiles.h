#pragma once
#include <cstdio>
#include <string>

#include "storage/Sum32.h"
#include "tests/support/TempDir.h"

// A stored record built by hand from its layout: 01, payload, spaces up to Size - 10 bytes,
// the payload's sum in 8 uppercase hex digits, 02.
inline std::string HandRecord(const std::string& Payload, size_t Size)
{
    std::string padded = Payload + std::string(Size - 10 - Payload.size(), ' ');
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", Sum32(padded));
    return "\x01" + padded + digits + "\x02";
}

// The payload of a name/value record.
inline std::string NameValue(const std::string& Name, const std::string& Value) { return Name + "\x03" + Value + "\x03"; }
