/*
 * Runs TEventLog on real files and reads them back. Creating a new TEventLog stands for a new run
 * of the program: its first event opens a file numbered after the highest one present, and later
 * events go there until the size limit ends it and the next number begins. The tests follow that
 * path through numbering, deletion of old files, names that cannot be created, both limits and
 * several threads writing at once. Limits are normally set through Configure before the first
 * event, because that event already creates and deletes files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "tests/support/LogFiles.h"
#include "events/EventLog.h"
#include "platform/Clock.h"
#include "text/Cp1251.h"

namespace {

// The log is written in Windows-1251 while this source is UTF-8, so the expected text is converted
// before comparing. In the log the path of the new file follows it.
const std::string& Created()
{
    static const std::string text = Utf8ToCp1251("Создан файл регистрации ");
    return text;
}

const std::string& Exceeded()
{
    static const std::string text = Utf8ToCp1251("Превышен размер файла регистрации ");
    return text;
}

// Creates no file by itself; the name stays empty until the first AddEvent.
void Configure(TEventLog& Log, const TLogDir& Dir, int32_t MaxSize, int32_t MaxCount)
{
    Log.SetBaseName(Dir.Base());
    Log.SetMaxSize(MaxSize);
    Log.SetMaxCount(MaxCount);
}

// "yyyymmddhhnnsszzz", comparable as text.
std::string SortableTime(const TLocalTime& T)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", T.Year, T.Month, T.Day, T.Hour, T.Minute,
                  T.Second, T.Millisecond);
    return text;
}

// Reorders the cells "dd.mm.yyyy" and "hh:nn:ss:zzz" by position: "05.03.2026" and "07:08:09:045"
// become "20260305070809045".
std::string SortableTime(const TLogRow& Row)
{
    return Row.Date.substr(6, 4) + Row.Date.substr(3, 2) + Row.Date.substr(0, 2) + Row.Time.substr(0, 2) +
           Row.Time.substr(3, 2) + Row.Time.substr(6, 2) + Row.Time.substr(9, 3);
}

// Leaves out date and time, so whole files can be compared without knowing when their rows were
// written.
std::string RowTexts(const std::vector<TLogRow>& Rows)
{
    std::string texts;
    for (const TLogRow& row : Rows)
        texts += row.Color + " " + row.Text + "\n";
    return texts;
}

} // namespace

TEST(EventLog, FreshDirectoryStartsWithFileOne)
{
    TLogDir dir;
    TEventLog log;
    Configure(log, dir, 200000, 20);
    EXPECT_EQ(log.FileName(), "");
    // The two readings enclose the event, so the row times checked at the end must lie between
    // them.
    const int64_t before = NowMs();
    log.AddEvent(clNavy, "Server started");
    const int64_t after = NowMs();

    EXPECT_EQ(log.FileName(), dir.File(1));
    EXPECT_EQ(dir.Names(), std::set<std::string>{"qarn.1.htm"});
    std::string page = ReadBytes(dir.File(1));
    // Date, time and directory differ on every run, so they are replaced by fixed marks before the
    // comparison with the stored page. If the page did not contain the directory, replace would
    // throw and the test would fail there.
    page = std::regex_replace(page, std::regex(R"(\d\d\.\d\d\.\d{4}</font>)"), "DD.MM.YYYY</font>");
    page = std::regex_replace(page, std::regex(R"(\d\d:\d\d:\d\d:\d{3}</font>)"), "HH:NN:SS:ZZZ</font>");
    page.replace(page.find(dir.Path), dir.Path.size(), "@DIR@");
    EXPECT_EQ(page, ReadBytes(QARN_LOG_GOLDEN "/fresh-directory.htm"));

    // Both sides are 17 digits with the largest unit first, so comparing them as text compares
    // them in time.
    for (const TLogRow& row : ReadLogRows(dir.File(1))) {
        EXPECT_GE(SortableTime(row), SortableTime(ToLocalTime(before))) << row.Text;
        EXPECT_LE(SortableTime(row), SortableTime(ToLocalTime(after))) << row.Text;
    }
}

TEST(EventLog, FirstEventOfARunRotatesAfterTheHighestNumber)
{
    // MaxCount limits the older files and the new one comes on top: with 10, 2, 9 and a limit of
    // 1, file 10 stays and 11 is added. That case also shows that numbers are compared as numbers,
    // since as text "9" would be the highest.
    const struct {
        const char* Name;
        std::vector<int> Existing; // created in this order
        int32_t MaxCount;
        std::set<int> Remaining;
    } cases[] = {
        {"1 to 25 with MaxCount 20", {}, 20, {}},
        {"10, 2, 9 with MaxCount 1", {10, 2, 9}, 1, {10, 11}},
        {"MaxCount 0 keeps only the new file", {3, 7}, 0, {8}},
        {"a negative MaxCount deletes no more than it found", {4}, -3, {5}},
        {"fewer files than MaxCount", {1, 2}, 20, {1, 2, 3}},
    };
    // Copied rather than referenced, because the table is const and the first case fills in its
    // lists below.
    for (auto c : cases) {
        SCOPED_TRACE(c.Name);
        // Empty lists stand for the long case: of files 1 to 25 the newest 20 stay, 6 to 25, and
        // the new file is 26.
        if (c.Existing.empty()) {
            for (int n = 1; n <= 25; ++n)
                c.Existing.push_back(n);
            for (int n = 6; n <= 26; ++n)
                c.Remaining.insert(n);
        }
        TLogDir dir;
        for (int n : c.Existing)
            dir.Touch("qarn." + std::to_string(n) + ".htm");
        TEventLog log;
        Configure(log, dir, 200000, c.MaxCount);
        log.AddEvent(clNavy, "Server started");
        EXPECT_EQ(dir.Numbers(), c.Remaining);
        // The set is sorted, so its last element is the highest number, the file just created.
        EXPECT_EQ(log.FileName(), dir.File(*c.Remaining.rbegin()));
        for (int n : c.Remaining) {
            if (n == *c.Remaining.rbegin())
                continue;
            EXPECT_EQ(ReadBytes(dir.File(n)), "old") << "older file " << n << " untouched";
        }
    }
}

TEST(EventLog, NamesWithoutANumberBetweenTwoDotsAreIgnoredAndKept)
{
    TLogDir dir;
    // These have no plain number in the middle, one too large for 32 bits, another base name or
    // another ending. With MaxCount 0 a name wrongly taken for a log file would be deleted or
    // would raise the next number.
    const std::set<std::string> others = {"qarn.old.htm", "qarn.htm", "qarn..htm", "qarn.5x.htm", "qarn. 5.htm",
                                          "qarn.99999999999.htm", "qarnx.3.htm", "other.4.htm", "qarn.6.txt",
                                          "qarn.7.htm.bak"};
    for (const std::string& name : others)
        dir.Touch(name);
    // If this directory counted, the new file would get number 9 instead of 3.
    std::filesystem::create_directory(dir.Path + "qarn.8.htm"); // not a plain file
    dir.Touch("qarn.2.htm");
    TEventLog log;
    Configure(log, dir, 200000, 0);
    log.AddEvent(clNavy, "Server started");

    std::set<std::string> expected = others;
    expected.insert({"qarn.8.htm", "qarn.3.htm"});
    EXPECT_EQ(dir.Names(), expected) << "qarn.2.htm deleted, the new file numbered after it";
}

TEST(EventLog, EachRunStartsANewFile)
{
    TLogDir dir;
    for (int run = 1; run <= 2; ++run) {
        // The log is destroyed at the end of each pass, so the second pass knows of file 1 only
        // from the directory. File 1 has no size announcement, as it was ended by the run and not
        // by the limit.
        TEventLog log;
        Configure(log, dir, 200000, 20);
        log.AddEvent(clNavy, "run " + std::to_string(run));
    }
    EXPECT_EQ(RowTexts(ReadLogRows(dir.File(1))), "000000 " + Created() + dir.File(1) + "\n000080 run 1\n");
    EXPECT_EQ(RowTexts(ReadLogRows(dir.File(2))), "000000 " + Created() + dir.File(2) + "\n000080 run 2\n");
}

// Names taken by directories cannot be created: the next number is tried, up to 1000 times.
TEST(EventLog, TakenNamesAreSkippedUpTo1000Times)
{
    // Directories do not count towards the highest number, so the search starts at 1 and meets
    // them one by one. With 999 of them the thousandth attempt reaches 1000; with 1000 the
    // attempts are used up.
    const struct {
        const char* Name;
        int Taken;
        std::string Expected; // the file created, or "" for none
    } cases[] = {
        {"two taken", 2, "qarn.3.htm"},
        {"999 taken: the last attempt succeeds", 999, "qarn.1000.htm"},
        {"1000 taken: no file", 1000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogDir dir;
        std::filesystem::create_directory(dir.Path + "taken");
        for (int n = 1; n <= c.Taken; ++n)
            std::filesystem::create_directory(dir.File(n));
        TEventLog log;
        Configure(log, dir, 200000, 2000);
        log.AddEvent(clNavy, "Server started");
        // Only plain files are collected, which leaves out the directories planted above.
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path))
            if (entry.is_regular_file())
                files.insert(entry.path().filename().string());
        EXPECT_EQ(files, c.Expected.empty() ? std::set<std::string>{} : std::set<std::string>{c.Expected});
        if (!c.Expected.empty()) {
            EXPECT_EQ(RowTexts(ReadLogRows(dir.Path + c.Expected)),
                      "000000 " + Created() + dir.Path + c.Expected + "\n000080 Server started\n");
        }
    }
}

// Without a writable directory rows are lost, and the log does not try to open a file for
// every row: a directory that appears later stays empty until the next run.
TEST(EventLog, NoWritableDirectoryLosesRowsSilently)
{
    TLogDir dir;
    TEventLog log;
    log.SetBaseName(dir.Path + "missing/qarn");
    // With a limit of one byte any written row would end the file and open another. The lost rows
    // must not do that, or a file would appear in the directory created below.
    log.SetMaxSize(1);
    log.SetMaxCount(20);
    log.AddEvent(clNavy, "Server started");
    std::filesystem::create_directory(dir.Path + "missing");
    for (int i = 0; i < 5; ++i)
        log.AddEvent(clRed, "lost");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path + "missing"));
}

TEST(EventLog, SizeLimitEndsAFileWithTheAnnouncement)
{
    const struct {
        const char* Name;
        int Delta;         // the limit relative to the size after "event 2"
        int EventsInFirst; // events before the announcement
    } cases[] = {
        {"event 2 reaches the limit exactly", 0, 2},
        {"event 2 stops one byte short", 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogDir dir;
        TEventLog log;
        // Starts without a limit, so "event 1" cannot end the file; the real limit is set
        // afterwards, while the file is open.
        Configure(log, dir, 0, 20);
        log.AddEvent(clRed, "event 1");
        // Date and time have a fixed width, so a row built with a default time is as long as the
        // real one. The file size plus this row is the size after "event 2", and Delta shifts the
        // limit from there.
        const int64_t rowSize = static_cast<int64_t>(LogRow(clRed, "event 2", TLocalTime{}).size());
        log.SetMaxSize(static_cast<int32_t>(std::filesystem::file_size(dir.File(1)) + rowSize + c.Delta));
        for (int i = 2; i <= 3; ++i)
            log.AddEvent(clRed, "event " + std::to_string(i));
        log.AddEvent(clNavy, "after");

        // With Delta 0 the first file holds events 1 and 2 and the second gets event 3; with Delta
        // 1 event 3 still fits into the first file, and the second has only "after".
        std::string first = "000000 " + Created() + dir.File(1) + "\n";
        for (int i = 1; i <= c.EventsInFirst; ++i)
            first += "FF0000 event " + std::to_string(i) + "\n";
        first += "000070 " + Exceeded() + "\n";
        EXPECT_EQ(RowTexts(ReadLogRows(dir.File(1))), first);
        std::string second = "000000 " + Created() + dir.File(2) + "\n";
        for (int i = c.EventsInFirst + 1; i <= 3; ++i)
            second += "FF0000 event " + std::to_string(i) + "\n";
        second += "000080 after\n";
        EXPECT_EQ(RowTexts(ReadLogRows(dir.File(2))), second);
        EXPECT_EQ(log.FileName(), dir.File(2));
    }
}

TEST(EventLog, SizeLimitAtItsFullLength)
{
    TLogDir dir;
    TEventLog log;
    Configure(log, dir, 200000, 20);
    // Five digits keep the rows equally long, which the size arithmetic below relies on.
    const auto eventText = [](int Number) {
        char text[32];
        std::snprintf(text, sizeof text, "event %05d", Number);
        return std::string(text);
    };
    int events = 0;
    // The bound of 10000 ends the loop even if the log never moves on to file 2.
    while (log.FileName() != dir.File(2) && events < 10000)
        log.AddEvent(clRed, eventText(++events));
    const std::vector<TLogRow> rows = ReadLogRows(dir.File(1));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back().Text, Exceeded());
    EXPECT_EQ(rows[rows.size() - 2].Text, eventText(events));
    const int64_t announcement = static_cast<int64_t>(LogRow(clDarkNavy, Exceeded(), TLocalTime{}).size());
    const int64_t row = static_cast<int64_t>(LogRow(clRed, "event 00001", TLocalTime{}).size());
    // The announcement is written after the limit was reached, so its bytes are taken off before
    // comparing with 200000.
    const int64_t withoutAnnouncement = static_cast<int64_t>(std::filesystem::file_size(dir.File(1))) - announcement;
    EXPECT_GE(withoutAnnouncement, 200000) << "the last event took the file to the limit";
    EXPECT_LT(withoutAnnouncement - row, 200000) << "the event before it did not";
    EXPECT_EQ(ReadLogRows(dir.File(2)).size(), 1u) << "only the new file's first row";
}

TEST(EventLog, NoLimitWhenMaxSizeIsZeroOrNegative)
{
    for (const int32_t maxSize : {0, -1}) {
        TLogDir dir;
        TEventLog log;
        Configure(log, dir, maxSize, 20);
        for (int i = 0; i < 50; ++i)
            log.AddEvent(clRed, "event");
        EXPECT_EQ(dir.Numbers(), std::set<int>{1}) << maxSize;
        // 50 events and the row that announces the new file.
        EXPECT_EQ(ReadLogRows(dir.File(1)).size(), 51u) << maxSize;
    }
}

// A limit below the size of a new file's first row: every event ends its file, and the new
// file's own first row never starts another rotation.
TEST(EventLog, TinyLimitNeverRotatesEndlessly)
{
    TLogDir dir;
    TEventLog log;
    Configure(log, dir, 1, 20);
    for (int i = 1; i <= 3; ++i)
        log.AddEvent(clRed, "event " + std::to_string(i));
    // Three events give four files, because the next file is opened as soon as an event reaches
    // the limit and not when another event arrives.
    EXPECT_EQ(dir.Numbers(), (std::set<int>{1, 2, 3, 4}));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(RowTexts(ReadLogRows(dir.File(i))), "000000 " + Created() + dir.File(i) + "\nFF0000 event " +
                                                          std::to_string(i) + "\n000070 " + Exceeded() + "\n");
    EXPECT_EQ(RowTexts(ReadLogRows(dir.File(4))), "000000 " + Created() + dir.File(4) + "\n");
}

TEST(EventLog, MaxCountZeroKeepsOnlyTheNewFileAtEveryRotation)
{
    TLogDir dir;
    TEventLog log;
    // The one-byte limit makes each event end its file. After event 1 file 1 is already gone and
    // only file 2 is left, so the file just ended is deleted too.
    Configure(log, dir, 1, 0);
    for (int i = 1; i <= 3; ++i) {
        log.AddEvent(clRed, "event");
        EXPECT_EQ(dir.Numbers(), std::set<int>{i + 1});
    }
}

TEST(EventLog, MarkupInTheTextShowsAsText)
{
    TLogDir dir;
    TEventLog log;
    Configure(log, dir, 200000, 20);
    log.AddEvent(clRed, "<b>bold</b> & \"quoted\"");
    const std::string page = ReadBytes(dir.File(1));
    EXPECT_NE(page.find("&lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;</font>"), std::string::npos);
    EXPECT_EQ(page.find("<b>bold"), std::string::npos);
}

// Rows of threads logging at once are whole and in each thread's order, across rotations too.
TEST(EventLog, ThreadsLoggingAtOnceWriteWholeRows)
{
    // The 6000-byte limit forces many rotations while the threads write. MaxCount is set far above
    // the number of files expected, since a deleted file would take its rows out of the count
    // below.
    const struct {
        const char* Name;
        int32_t MaxSize;
    } cases[] = {{"one file", 0}, {"rotating", 6000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogDir dir;
        TEventLog log;
        Configure(log, dir, c.MaxSize, 10000);
        constexpr int Threads = 4, Rows = 300;
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&log, t] {
                // The thread number goes into the green byte: thread 2 logs with 0x0002FF, which
                // reads back as "FF0200". A row that mixed the colour of one thread with the text
                // of another would show.
                for (int i = 0; i < Rows; ++i)
                    log.AddEvent(clRed + static_cast<TColor>(t << 8), "thread " + std::to_string(t) + " row " +
                                                                          std::to_string(i));
            });
        for (auto& thread : threads)
            thread.join();

        std::map<int, int> next; // thread -> its next row
        int files = 0;
        for (int n = 1; std::filesystem::exists(dir.File(n)); ++n, ++files) {
            const std::vector<TLogRow> rows = ReadLogRows(dir.File(n));
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front().Text, Created() + dir.File(n));
            const bool last = !std::filesystem::exists(dir.File(n + 1));
            // The announcement must close every file except the newest, which is still open for
            // rows.
            EXPECT_EQ(rows.back().Text == Exceeded(), !last) << "file " << n;
            for (const TLogRow& row : rows) {
                int t = -1, i = -1;
                // Skips the rows the log writes itself, at the start and the end of a file.
                if (std::sscanf(row.Text.c_str(), "thread %d row %d", &t, &i) != 2)
                    continue;
                EXPECT_EQ(row.Color, "FF0" + std::to_string(t) + "00");
                // The counters carry over from file to file, so a row that is missing, doubled or
                // out of order fails here even across a rotation.
                EXPECT_EQ(i, next[t]++) << "thread " << t;
            }
        }
        // Rows lost at the very end of a thread leave no gap in the order, so the totals are
        // checked as well.
        for (int t = 0; t < Threads; ++t)
            EXPECT_EQ(next[t], Rows) << "thread " << t;
        if (c.MaxSize > 0)
            EXPECT_GT(files, 10);
        else
            EXPECT_EQ(files, 1);
    }
}
