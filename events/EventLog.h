#pragma once
#include <cstdint>
#include <string>

#include "platform/CriticalSection.h"
#include "platform/File.h"
#include "events/Colors.h"

// The HTML event log: numbered files BaseName + "." + number + ".htm" (qarn.1.htm,
// qarn.2.htm, ...) in Windows-1251. Each file is a whole page at every moment: a fixed header,
// one table row per event, and the footer that every new row is written in front of. A file
// that reaches MaxSize is closed and the next number opened; at every change of file the
// oldest files beyond MaxCount are deleted. Every run starts a new file after the highest
// number found. Logging never fails to its callers: write errors are not reported.
class TEventLog {
public:
    TEventLog() = default;
    ~TEventLog();
    TEventLog(const TEventLog&) = delete;
    TEventLog& operator=(const TEventLog&) = delete;

    // Set by the owner before the first event: the directory and name stem ("/var/qarn/Log/qarn"),
    // the size limit in bytes (0 or less: no limit) and the count of older files kept.
    void SetBaseName(const std::string& Value);
    void SetMaxSize(int32_t Value);
    void SetMaxCount(int32_t Value);
    int32_t MaxSize();
    int32_t MaxCount();

    // Appends one row with the date and time of now; Color as $00BBGGRR.
    void AddEvent(TColor Color, const std::string& Text);
    // Full name of the current file; empty before the first event.
    std::string FileName();

    // Closes the current file, deletes the oldest beyond MaxCount and opens the next one.
    void Rotate();
    // Creates the next numbered file that does not exist yet and writes its first row.
    void OpenNext();
    void CloseFile();

private:
    void WriteRow(TColor Color, const std::string& Text, int64_t EpochMs);

    TCriticalSection Lock; // re-entrant: OpenNext logs its first row through AddEvent
    TFile Handle;
    int64_t FileSize = 0; // of the open file, kept here so a row costs one write and no size query
    int32_t MaxSizeBytes = 0;
    int32_t MaxFiles = 0;
    int32_t FileNo = 0;
    std::string BaseName;
    std::string CurrentName;
    bool Opening = false; // inside OpenNext: the new file's first row is exempt from the size limit
};
