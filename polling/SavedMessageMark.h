#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The stored message of one phone that is already in a file while its delete is still to
// succeed: its location and a digest of its file text.
struct TSavedMark {
    int32_t Location = 0;
    uint64_t Digest = 0;
    bool operator==(const TSavedMark&) const = default;
};

// FNV-1a, 64 bits.
uint64_t MessageDigest(std::string_view FileText);

// "3 00000000CBF29CE4" LF; parsing gives nothing for any other text.
std::string SavedMarkText(const TSavedMark& Mark);
std::optional<TSavedMark> ParseSavedMark(std::string_view Text);

// The mark of one phone, kept in a small file so a restart knows it too. The file is written
// when a message is saved and removed once it is deleted; a file that cannot be read or
// parsed holds no mark, so a message is at worst saved again, never lost. Used by one check
// thread only.
class TSavedMessageMark {
public:
    explicit TSavedMessageMark(std::string Path);

    bool Holds(const TSavedMark& Mark) const { return Mark == Current; }
    void Set(const TSavedMark& Mark);
    void Clear();

private:
    const std::string Path;
    std::optional<TSavedMark> Current;
};

// Beside the message directory Dir (ending with "/"): "/home/Msg/" and "COM1" give
// "/home/Msg.COM1.saved"; a device path's slashes become "_" ("/dev/ttyUSB0": "Msg._dev_ttyUSB0.saved").
std::string SavedMarkPath(const std::string& Dir, const std::string& PortName);
