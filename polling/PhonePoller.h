#pragma once
#include <functional>

#include "platform/Thread.h"
#include "polling/PollContext.h"
#include "polling/PollTimes.h"

// A route's check thread: runs its handler, which loops until the thread is told to stop,
// or idles when it has none. Created suspended; OnCheck is set before Resume.
class TPhonePoller : public TThread {
public:
    using THandler = std::function<void(TPhonePoller&)>;

    explicit TPhonePoller(const TPollContext& Context, const TPollTimes& Times = {});
    ~TPhonePoller() override; // stops the thread and waits for it

    // Waits Ms in steps of Times.StepMs; false as soon as the thread is told to stop.
    bool Wait(int Ms);

    THandler OnCheck; // PollNokiaPhone, PollAtPhone, or empty
    const TPollContext Context;
    const TPollTimes Times;

protected:
    void Execute() override;
};

// The handlers, one per phone family: they keep the phone's state fresh and move every
// received message into a file of the message directory, deleting it from the phone only
// once its file is on the disk.
void PollNokiaPhone(TPhonePoller& Thread);
void PollAtPhone(TPhonePoller& Thread);
