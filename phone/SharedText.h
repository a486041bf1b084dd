#pragma once
#include <mutex>
#include <string>

// A text one thread replaces while others read it: a reader always gets a whole old or whole
// new value, and holds the lock only for one copy.
class TSharedText {
public:
    TSharedText() = default;
    TSharedText(const TSharedText&) = delete;
    TSharedText& operator=(const TSharedText&) = delete;

    std::string Get() const
    {
        std::lock_guard<std::mutex> guard(Lock);
        return Value;
    }
    void Set(std::string Text)
    {
        std::lock_guard<std::mutex> guard(Lock);
        Value.swap(Text);
    }

private:
    mutable std::mutex Lock;
    std::string Value;
};
