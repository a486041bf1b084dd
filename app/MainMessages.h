#pragma once
#include <atomic>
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
    // Whether a tray picture wakes a waiting Take (it does until told otherwise). A host that
    // shows no tray lets pictures wait for the loop's next wake-up, in their order: two a
    // send otherwise cost the main thread two wake-ups for nothing.
    void SetPicturesWake(bool Wake) { PicturesWake.store(Wake); }

private:
    std::mutex Mutex;
    std::condition_variable Cond;
    std::deque<TMainMessage> Queue;
    std::atomic<bool> PicturesWake{true};
};

// The process's main-thread queue.
TMainMessages& MainMessages();
void PostTrayPicture(TTrayPicture Picture);
void PostRestartInPlace();
// The tray picture of a send through a route (RouteSend's observer): PhoneOn while the send
// runs, Main once it has ended.
void PostSendPicture(bool Sending);
