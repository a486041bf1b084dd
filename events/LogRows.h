#pragma once
#include <string>
#include <string_view>
#include <vector>

// One row of an event log file as LogRow wrote it; texts still in Windows-1251.
struct TLogRow {
    std::string Color; // "RRGGBB"
    std::string Date;  // "dd.mm.yyyy"
    std::string Time;  // "hh:nn:ss:zzz"
    std::string Text;  // HTML-escaped, as in the file
};

// The rows of a log file's bytes in file order. A row cut off at the end (a file being
// written) and anything that is no row of LogRow's form are skipped.
std::vector<TLogRow> ParseLogRows(std::string_view File);
