#include "app/MainMessages.h"

#include <chrono>

void TMainMessages::Post(int Msg, int Param)
{
    std::lock_guard<std::mutex> guard(Mutex);
    Queue.push_back({Msg, Param});
    Cond.notify_one();
}

std::optional<TMainMessage> TMainMessages::Take(int TimeoutMs)
{
    std::unique_lock<std::mutex> lock(Mutex);
    if (!Cond.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [this] { return !Queue.empty(); }))
        return std::nullopt;
    TMainMessage message = Queue.front();
    Queue.pop_front();
    return message;
}

TMainMessages& MainMessages()
{
    // Made once and never destroyed: threads may post while the process ends.
    static TMainMessages* queue = new TMainMessages;
    return *queue;
}

void PostMainMessage(int Msg, int Param) { MainMessages().Post(Msg, Param); }

void PostSendPicture(bool Sending) { PostMainMessage(MsgTrayState, Sending ? 1 : 0); }
