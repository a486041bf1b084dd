#pragma once
// An invariant a fuzz target checks: it names what broke and aborts, whatever the build type
// (the project's builds keep assert as well, but a target must not depend on how it was
// configured).
#include <cstdio>
#include <cstdlib>

inline void Require(bool Condition, const char* What)
{
    if (!Condition) {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", What);
        std::abort();
    }
}
