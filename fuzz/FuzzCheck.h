#pragma once
// An invariant a fuzz target checks in every build type: assert is compiled out where NDEBUG
// is set, as it is in the sanitizer builds that run the targets.
#include <cstdio>
#include <cstdlib>

inline void Require(bool Condition, const char* What)
{
    if (!Condition) {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", What);
        std::abort();
    }
}
