#pragma once
// Test helpers shared by the folders: a directory of its own per test, and whole-file bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// A directory of its own under /tmp for one test, removed with everything in it afterwards.
class TTempDir {
public:
    TTempDir()
    {
        char pattern[] = "/tmp/qarn-test-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        Path = std::string(pattern) + "/";
    }
    ~TTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::string Path; // ends with "/"
};

// The whole content of a file; empty when it cannot be read.
inline std::string ReadBytes(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const std::string& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}
