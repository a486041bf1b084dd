#pragma once
// Test helpers: a temporary log directory, a strict reader of log files and an event log of
// its own.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "events/EventLog.h"
#include "events/LogFormat.h"
#include "tests/support/TempDir.h"

// Text matches Pattern, where 'd' stands for any digit: "dd.dd.dddd".
inline bool MatchesDigits(const std::string& Text, const std::string& Pattern)
{
    if (Text.size() != Pattern.size())
        return false;
    for (size_t i = 0; i < Text.size(); ++i)
        if (Pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(Text[i])) : Text[i] != Pattern[i])
            return false;
    return true;
}

struct TLogRow {
    std::string Color, Date, Time, Text;
};

class TLogDir : public TTempDir {
public:
    std::string Base() const { return Path + "qarn"; }
    std::string File(int Number) const { return Base() + "." + std::to_string(Number) + ".htm"; }
    void Touch(const std::string& Name) const { std::ofstream(Path + Name) << "old"; }

    // Every entry of the directory.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Numbers N of the entries named qarn.N.htm.
    std::set<int> Numbers() const
    {
        std::set<int> numbers;
        for (int n = 0; n < 100; ++n)
            if (std::filesystem::exists(File(n)))
                numbers.insert(n);
        return numbers;
    }
};

// The rows of a whole log page; a page that is not header, exact rows and footer fails the test.
inline std::vector<TLogRow> ReadLogRows(const std::string& Path)
{
    static const std::string P1 = "<tr bgcolor=\"#efe4cf\"><td><font size=1 color=\"";
    static const std::string P3 = "</font></td><td><font size=1 color=\"";
    static const std::string P4 = "</font></td></tr>\r\n";
    const std::string page = ReadBytes(Path);
    std::vector<TLogRow> rows;
    EXPECT_TRUE(page.starts_with(LogHeader())) << Path;
    EXPECT_TRUE(page.ends_with(LogFooter)) << Path;
    if (page.size() < LogHeader().size() + LogFooter.size())
        return rows;
    const std::string body = page.substr(LogHeader().size(), page.size() - LogHeader().size() - LogFooter.size());
    for (size_t at = 0; at < body.size();) {
        const size_t end = body.find(P4, at);
        const std::string line = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? body.size() : end + P4.size();
        TLogRow row;
        const size_t fixed = P1.size() + 6 + 2 + 10 + P3.size() + 6 + 2 + 12 + P3.size() + 6 + 2;
        if (end == std::string::npos || line.size() < fixed) {
            ADD_FAILURE() << "malformed row: " << line;
            break;
        }
        row.Color = line.substr(P1.size(), 6);
        row.Date = line.substr(P1.size() + 8, 10);
        row.Time = line.substr(P1.size() + 18 + P3.size() + 8, 12);
        row.Text = line.substr(fixed);
        std::string expected = P1 + row.Color + "\">" + row.Date + P3 + row.Color + "\">" + row.Time + P3 +
                               row.Color + "\">" + row.Text;
        EXPECT_EQ(line, expected) << "row pieces";
        EXPECT_TRUE(MatchesDigits(row.Date, "dd.dd.dddd")) << row.Date;
        EXPECT_TRUE(MatchesDigits(row.Time, "dd:dd:dd:ddd")) << row.Time;
        rows.push_back(row);
    }
    return rows;
}

// An event log in a directory of its own: 200000 bytes a file, 20 files.
class TTestEventLog {
public:
    TTestEventLog()
    {
        Log.SetBaseName(Dir.Base());
        Log.SetMaxSize(200000);
        Log.SetMaxCount(20);
    }

    // The rows after the log's own first one; none before the first event.
    std::vector<TLogRow> EventRows() const
    {
        if (!std::filesystem::exists(Dir.File(1)))
            return {};
        std::vector<TLogRow> rows = ReadLogRows(Dir.File(1));
        rows.erase(rows.begin());
        return rows;
    }

    TLogDir Dir;
    TEventLog Log;
};

// Epoch milliseconds of 13:04:05.678 local time on some day: a tick to stamp events with.
inline int64_t LocalMoment()
{
    std::tm parts{};
    parts.tm_year = 2026 - 1900, parts.tm_mon = 4, parts.tm_mday = 17;
    parts.tm_hour = 13, parts.tm_min = 4, parts.tm_sec = 5, parts.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&parts)) * 1000 + 678;
}
