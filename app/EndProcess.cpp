/*
 * Flushes both standard streams itself, because std::_Exit need not.
 */
#include "app/EndProcess.h"

#include <cstdio>
#include <cstdlib>

void FlushOutput()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

void EndProcess(int Status)
{
    FlushOutput();
    std::_Exit(Status);
}
