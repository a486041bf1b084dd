#include "polling/PhonePoller.h"

#include <algorithm>

#include "platform/Clock.h"

TChThread::TChThread(const TPollTimes& Times) : Times(Times) {}

TChThread::~TChThread()
{
    Terminate();
    WaitFor();
}

bool TChThread::Wait(int Ms)
{
    for (int left = Ms; left > 0 && !Terminated(); left -= Times.StepMs)
        SleepMs(std::min(left, Times.StepMs));
    return !Terminated();
}

void TChThread::Execute()
{
    while (!Terminated()) {
        if (OnCheck)
            OnCheck(*this);
        else
            SleepMs(Times.IdleSleepMs);
    }
}
