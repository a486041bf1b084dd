/*
 * Each stamp opens, appends to and closes the file on its own; the chain stops at the first
 * failure, and its result is dropped.
 */
#include "SubmitStamps.h"

#include <cstdio>

#include "platform/File.h"

TSubmitStamps::TSubmitStamps(std::string StampPath) : Path(std::move(StampPath)) {}

void TSubmitStamps::Stamp(TClock::time_point FirstByte)
{
    if (Path.empty())
        return;
    char line[32];
    std::snprintf(line, sizeof line, "%.6f\n", std::chrono::duration<double>(FirstByte.time_since_epoch()).count());
    TFile file;
    (void)(file.Open(Path, TOpenMode::Append) && file.Write(line) && file.Close());
}
