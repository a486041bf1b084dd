/*
 * Gives a route's handler a thread to run on and a wait that a stop request cuts short.
 */
#include "polling/PhonePoller.h"

#include <algorithm>

#include "platform/Clock.h"

TPhonePoller::TPhonePoller(const TPollContext& Context, const TPollTimes& Times) : Context(Context), Times(Times) {}

TPhonePoller::~TPhonePoller()
{
    // The thread uses this object's members, so it must have ended before they are destroyed.
    Terminate();
    WaitFor();
}

bool TPhonePoller::Wait(int Ms)
{
    // With Ms 500 and steps of 200 it sleeps 200, 200 and 100; StepMs must be above 0 for the
    // count to go down.
    for (int left = Ms; left > 0 && !Terminated(); left -= Times.StepMs)
        SleepMs(std::min(left, Times.StepMs));
    return !Terminated();
}

void TPhonePoller::Execute()
{
    while (!Terminated()) {
        if (OnCheck)
            OnCheck(*this);
        else
            SleepMs(Times.IdleSleepMs);
    }
}
