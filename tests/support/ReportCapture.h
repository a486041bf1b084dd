#pragma once
#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "events/ReportEvent.h"
#include "platform/Clock.h"

// One line as the Show sink got it.
struct TShownLine {
    TColor Background = 0;
    TColor TextColor = 0;
    std::string Text;
    bool operator==(const TShownLine&) const = default;
};

// Collects every shown event line while it lives, in place of the installed sinks; the Log
// and LastTick sinks of Beside, when given, are installed with it.
class TReportCapture {
public:
    explicit TReportCapture(TEventSinks Beside = {})
    {
        Beside.Show = [this](TColor Background, TColor TextColor, const std::string& Line, TEventSeverity) {
            std::lock_guard<std::mutex> guard(Mutex);
            Lines.push_back({Background, TextColor, Line});
        };
        InstallEventSinks(std::move(Beside));
    }
    ~TReportCapture() { InstallEventSinks({}); }
    TReportCapture(const TReportCapture&) = delete;
    TReportCapture& operator=(const TReportCapture&) = delete;

    // The lines in the order they were shown, oldest first.
    std::vector<TShownLine> Shown()
    {
        std::lock_guard<std::mutex> guard(Mutex);
        return Lines;
    }

    // Their texts.
    std::vector<std::string> All()
    {
        std::vector<std::string> texts;
        for (TShownLine& line : Shown())
            texts.push_back(std::move(line.Text));
        return texts;
    }

    int Count(const std::string& Text)
    {
        const std::vector<std::string> lines = All();
        return static_cast<int>(std::count(lines.begin(), lines.end(), Text));
    }

    // Waits up to TimeoutMs until Text has been reported.
    bool WaitFor(const std::string& Text, int TimeoutMs = 10000)
    {
        for (int waited = 0; waited < TimeoutMs; waited += 10) {
            if (Count(Text) > 0)
                return true;
            SleepMs(10);
        }
        return Count(Text) > 0;
    }

private:
    std::mutex Mutex;
    std::vector<TShownLine> Lines;
};
