#pragma once
#include <atomic>

#include "Mailbox.h"
#include "SimLine.h"
#include "SimOptions.h"

// One phone family's behaviour on the line: runs until Stop is set, returns the exit status.
using TSimModeRun = int (*)(const TSimOptions& Options, TSimLine& Line, TMailbox& Mailbox, const std::atomic<bool>& Stop);

// How long a mode waits for input before it looks at Stop again.
inline constexpr int SimPollMs = 100;
