#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "storage/Sum32.h"

// A temporary directory of its own per test, removed afterwards.
class TTempDir {
public:
    TTempDir()
    {
        char pattern[] = "/tmp/qarn-storage-XXXXXX";
        Path = mkdtemp(pattern);
        Path += "/";
    }
    ~TTempDir() { std::system(("rm -rf '" + Path + "'").c_str()); }
    std::string Path;
};

inline std::string ReadBytes(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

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
