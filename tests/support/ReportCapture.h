#pragma once
#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "events/ReportEvent.h"
#include "platform/Clock.h"

// Collects the text of every reported event while it lives, in place of the installed sinks.
class TReportCapture {
public:
    TReportCapture()
    {
        TEventSinks sinks;
        sinks.Show = [this](TColor, TColor, const std::string& Line) {
            std::lock_guard<std::mutex> guard(Mutex);
            Lines.push_back(Line);
        };
        InstallEventSinks(std::move(sinks));
    }
    ~TReportCapture() { InstallEventSinks({}); }
    TReportCapture(const TReportCapture&) = delete;
    TReportCapture& operator=(const TReportCapture&) = delete;

    std::vector<std::string> All()
    {
        std::lock_guard<std::mutex> guard(Mutex);
        return Lines;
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
    std::vector<std::string> Lines;
};
