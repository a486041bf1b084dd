#pragma once
#include <string>
#include <vector>

#include "platform/SystemResult.h"

// Running a program image: the check a restart makes first, and the exec in place that
// replaces this process (same process id) with a new image of the gateway.

// Whether Path names a file this process may execute: ENOENT for a missing or empty path,
// EACCES for a directory or a file without execute permission.
TStatus CheckExecutable(const std::string& Path);

// Replaces the process image with Path run with Args (Args[0] is the program name). Before
// the exec every descriptor above standard error is marked close-on-exec and the signal mask
// is cleared, so the new image starts with only 0, 1 and 2 open and every signal deliverable.
// Returns only on failure, with its error.
[[nodiscard]] TSystemError ExecInPlace(const std::string& Path, const std::vector<std::string>& Args);

// This process's id.
int ProcessId();

// The name of this host, as gethostname gives it.
TSystemResult<std::string> HostName();
