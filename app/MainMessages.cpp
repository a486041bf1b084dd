/*
 * Carries messages from other threads to the main thread through one mutex-guarded queue. The Post
 * helpers append at the back and Take removes from the front, so order is kept even for pictures
 * that wake nobody.
 */
#include "app/MainMessages.h"

#include <chrono>

const char* MainMessageKindName(TMainMessage::Kind Kind)
{
    switch (Kind) {
    case TMainMessage::Kind::TrayPicture:
        return "tray picture";
    case TMainMessage::Kind::RestartInPlace:
        return "restart in place";
    }
    return "?";
}

void TMainMessages::Post(const TMainMessage& Message)
{
    std::lock_guard<std::mutex> guard(Mutex);
    Queue.push_back(Message);
    // A picture that does not notify still sits in Queue: Take finds it at its next call, or when
    // another message or the timeout ends the wait.
    if (Message.Type != TMainMessage::Kind::TrayPicture || PicturesWake.load())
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

void PostTrayPicture(TTrayPicture Picture) { MainMessages().Post({TMainMessage::Kind::TrayPicture, Picture}); }

void PostRestartInPlace() { MainMessages().Post({.Type = TMainMessage::Kind::RestartInPlace}); }

void PostSendPicture(bool Sending) { PostTrayPicture(Sending ? TTrayPicture::PhoneOn : TTrayPicture::Main); }
