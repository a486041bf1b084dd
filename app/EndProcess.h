#pragma once

// Writes out what standard output and standard error still buffer. Called before the process
// ends and before the image is replaced by a restart.
void FlushOutput();

// Ends the process the way the gateway always ends: output flushed, then _exit. No thread is
// stopped one by one and no static destructor runs, because connection and check threads may
// still be using the objects start-up made.
[[noreturn]] void EndProcess(int Status);
