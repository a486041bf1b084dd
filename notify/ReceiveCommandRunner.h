#pragma once
#include <string>
#include <vector>

#include "platform/Thread.h"
#include "events/StoreTrouble.h"

class TMessageStore;

// Runs the receive command once for each received message the store has not run it for,
// one at a time, oldest first, and reports how each run ended (kind 1 when it ended with
// status 0, else kind 100). A message whose run the gateway did not see end (it died) has
// the command run again after the restart.
class TReceiveCommandRunner : public TThread {
public:
    // Who: names the thread when the store answers again ("east/receive command").
    TReceiveCommandRunner(TMessageStore& Store, std::vector<std::string> Words, int TimeLimitMs, std::string Who);

private:
    void Execute() override;
    // Runs the command for the next message; false when there was none.
    bool RunNext();

    TMessageStore& Store;
    const std::vector<std::string> Words;
    const int TimeLimitMs;
    TStoreTrouble Trouble; // the thread's
};
