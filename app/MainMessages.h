#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "app/TrayPicture.h"

// A message another thread posts to the main thread.
struct TMainMessage {
    enum class Kind {
        TrayPicture,    // show Picture in the tray
        RestartInPlace, // run RestartInPlace
    };

    Kind Type = Kind::TrayPicture;
    TTrayPicture Picture = TTrayPicture::Main;
};

const char* MainMessageKindName(TMainMessage::Kind Kind);

// The main thread's message queue: posting never blocks, the main loop takes messages in order.
class TMainMessages {
public:
    void Post(const TMainMessage& Message);
    // The next message, waiting at most TimeoutMs; empty when none arrived in time.
    std::optional<TMainMessage> Take(int TimeoutMs);

private:
    std::mutex Mutex;
    std::condition_variable Cond;
    std::deque<TMainMessage> Queue;
};

// The process's main-thread queue.
TMainMessages& MainMessages();
void PostTrayPicture(TTrayPicture Picture);
void PostRestartInPlace();
// The tray picture of a send through a route (RouteSend's observer): PhoneOn while the send
// runs, Main once it has ended.
void PostSendPicture(bool Sending);
