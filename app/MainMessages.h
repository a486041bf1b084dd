#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// Messages other threads post to the main thread.
enum : int {
    MsgTrayState = 0x0401,        // param: tray picture 0..4
    MsgRestartInPlace = 0x0402, // param unused
};

struct TMainMessage {
    int Msg = 0;
    int Param = 0;
};

// The main thread's message queue: posting never blocks, the main loop takes messages in order.
class TMainMessages {
public:
    void Post(int Msg, int Param);
    // The next message, waiting at most TimeoutMs; empty when none arrived in time.
    std::optional<TMainMessage> Take(int TimeoutMs);

private:
    std::mutex Mutex;
    std::condition_variable Cond;
    std::deque<TMainMessage> Queue;
};

// The process's main-thread queue.
TMainMessages& MainMessages();
void PostMainMessage(int Msg, int Param);
// The tray picture of a send through a route (RouteSend's observer): the phone while the send
// runs, the main picture once it has ended.
void PostSendPicture(bool Sending);
