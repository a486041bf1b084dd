#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A regular file of the data directory that a site path names.
struct TDataFile {
    std::string FileName; // the file-system path, e.g. "/srv/qarn/Data/Docs/Index.htm"
    int64_t Size = 0;
};

// Finds the regular file that the site path Path ("docs/index.htm"; a "\" separates too) names under DataPath
// (which ends with "/"). Letter case is ignored on a case-sensitive file system: at each
// level the exact name wins, otherwise the first name in byte order that differs only in
// case. A path that climbs out ("..\" or "../") or holds a NUL byte finds nothing.
std::optional<TDataFile> FindDataFile(const std::string& DataPath, std::string_view Path);

// The whole content of a file; empty when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& FileName);
