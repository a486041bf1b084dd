#pragma once
#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/GatewayState.h"
#include "platform/Clock.h"
#include "ui/Terminal.h"

// Collects the text of every reported event (without its "hh:nn:ss " stamp) while it lives.
class TReportCapture {
public:
    TReportCapture()
    {
        Terminal.SetLineObserver([this](std::string_view Line) {
            std::lock_guard<std::mutex> guard(Mutex);
            Lines.emplace_back(Line.substr(std::min<size_t>(9, Line.size())));
        });
        App().Terminal = &Terminal;
    }
    ~TReportCapture() { App().Terminal = nullptr; }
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
    TTerminal Terminal;
    std::mutex Mutex;
    std::vector<std::string> Lines;
};
