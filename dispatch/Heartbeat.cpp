/*
 * Writes the gathered route states to the store in a loop; a store error is noted and the next
 * round tries again.
 */
#include "dispatch/Heartbeat.h"

#include "platform/Clock.h"
#include "store/MessageStore.h"

THeartbeat::THeartbeat(TMessageStore& Store, int64_t EveryMs, TRouteBeatGather Gather, const std::string& Instance)
    : Store(Store), EveryMs(EveryMs), Gather(std::move(Gather)), Trouble(Instance)
{
}

void THeartbeat::Execute()
{
    while (!Terminated()) {
        try {
            Store.WriteBeats(Gather(NowMs()));
            Trouble.Answered();
        } catch (const EStoreError& error) {
            Trouble.Failed(error);
        }
        // Termination is noticed only after this sleep, so stopping can take up to EveryMs.
        SleepMs(static_cast<int>(EveryMs));
    }
}
