#pragma once
#include <string>

class EStoreError;

// A store that stops answering is reported once when a run of failures starts and once when
// it answers again, so a thread that retries every second does not fill the log. One per
// thread; its fields are that thread's.
class TStoreTrouble {
public:
    // Who: what the end of a run names ("gw1/route 1").
    explicit TStoreTrouble(std::string Who);

    void Failed(const EStoreError& Error);
    void Answered();
    // In a run of failures: the last call did not reach the store.
    bool Failing() const { return InRun; }

private:
    const std::string Who;
    bool InRun = false;
};
