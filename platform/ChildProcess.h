#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Running a program as a child, without a shell, and waiting for it within a time limit.

struct TChildRun {
    std::vector<std::string> Argv;        // Argv[0] is looked up on PATH unless it holds a "/"
    std::vector<std::string> Environment; // "NAME=value", over this process's environment
    std::string Input;                    // written to its standard input, which is then closed
    int TimeLimitMs = 30'000;             // then it and its process group are killed
    size_t OutputLimit = 4096;            // bytes of standard output and error kept; the rest is read and dropped
};

enum class TChildEnd {
    Exited,     // Status is its exit status
    Signalled,  // Status is the signal that ended it
    TimedOut,   // killed at the time limit
    NotStarted, // Error says why
};

const char* ChildEndName(TChildEnd End);

struct TChildResult {
    TChildEnd End = TChildEnd::NotStarted;
    int Status = 0;
    std::string Output; // standard output and error as they came, at most OutputLimit bytes
    std::string Error;
};

// Starts Run.Argv[0] in a process group of its own with only descriptors 0, 1 and 2 (a pipe
// each way, error joined to output), default signal handling and no blocked signals; feeds
// it Input, keeps its output and waits until it ends or its time limit passes.
TChildResult RunChild(const TChildRun& Run);
