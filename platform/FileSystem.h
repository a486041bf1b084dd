#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// File-system queries and changes. Paths are Linux paths; failures leave errno, which
// LastSystemError() returns.
int LastSystemError();

bool FileExists(const std::string& Path);      // any non-directory entry
bool DirectoryExists(const std::string& Path);
// Size of a regular file (after symbolic links); empty for anything else or nothing.
std::optional<int64_t> RegularFileSize(const std::string& Path);
// Creates one directory level; a missing parent makes it fail.
bool CreateDirectory(const std::string& Path);
bool DeleteFile(const std::string& Path);
// Gives the file at From the new name To, failing with EEXIST when To exists; From keeps its name.
bool LinkNoReplace(const std::string& From, const std::string& To);
// Flushes a directory's entries to the disk (after a link or rename in it).
bool SyncDirectory(const std::string& Path);

// Names of the entries of a directory (without "." and ".."), sorted in byte order;
// empty when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& Path);

// Bytes available to an unprivileged user on the file system holding Path; empty when the
// system cannot tell.
std::optional<uint64_t> FreeDiskBytes(const std::string& Path);

// "/srv/qarn" -> "/srv/qarn/"; a path already ending with "/", and an empty one, are kept.
std::string WithTrailingSlash(const std::string& Path);

std::string CurrentDirectory();
// Full path of the running executable, or empty.
std::string ExecutablePath();
