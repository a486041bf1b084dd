#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/SystemResult.h"

// File-system queries and changes. Paths are Linux paths. The three questions below fail
// with no error: what cannot be looked at counts as not there.

bool FileExists(const std::string& Path);      // any non-directory entry
bool DirectoryExists(const std::string& Path);
bool IsCharacterDevice(const std::string& Path); // after symbolic links
// Size of a regular file (after symbolic links); empty for anything else or nothing.
std::optional<int64_t> RegularFileSize(const std::string& Path);
// The last modification of Path in nanoseconds since the epoch; none when it cannot be read.
std::optional<int64_t> FileModifiedNs(const std::string& Path);
// Creates one directory level, for its owner only (mode 0700); a missing parent makes it fail.
TStatus CreateDirectory(const std::string& Path);
TStatus DeleteFile(const std::string& Path);
// Gives the file at From the new name To, failing with EEXIST when To exists; From keeps its name.
TStatus LinkNoReplace(const std::string& From, const std::string& To);
// Flushes a directory's entries to the disk (after a link or rename in it).
TStatus SyncDirectory(const std::string& Path);

// Names of the entries of a directory (without "." and ".."), sorted in byte order.
TSystemResult<std::vector<std::string>> ListDirectory(const std::string& Path);

// Bytes available to an unprivileged user on the file system holding Path.
TSystemResult<uint64_t> FreeDiskBytes(const std::string& Path);

// "/srv/qarn" -> "/srv/qarn/"; a path already ending with "/", and an empty one, are kept.
std::string WithTrailingSlash(const std::string& Path);

TSystemResult<std::string> CurrentDirectory();
// Full path of the running executable.
TSystemResult<std::string> ExecutablePath();
