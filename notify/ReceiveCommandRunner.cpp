/*
 * Takes the store's command events one by one on its own thread, runs the command for each to its
 * end and then marks the event. It waits for a commit only when a look finds no event, so a
 * backlog is worked off without pauses. After a store error it looks again after StoreRetryMs, or
 * sooner on a commit.
 */
#include "notify/ReceiveCommandRunner.h"

#include "events/ReportEvent.h"
#include "notify/DeliveryPolicy.h"
#include "notify/ReceiveCommand.h"
#include "platform/Clock.h"
#include "store/ChangeSignal.h"
#include "store/MessageStore.h"
#include "text/Cp1251.h"

TReceiveCommandRunner::TReceiveCommandRunner(TMessageStore& Store, std::vector<std::string> Words, int TimeLimitMs,
                                             std::string Who)
    : Store(Store), Words(std::move(Words)), TimeLimitMs(TimeLimitMs), Trouble(std::move(Who))
{
}

void TReceiveCommandRunner::Execute()
{
    TChangeSignal& commits = Store.Commits();
    while (!Terminated()) {
        // Before the look: a message recorded during it ends the wait at once.
        const uint64_t seen = commits.Changes();
        bool ran = false;
        try {
            ran = RunNext();
            Trouble.Answered();
        } catch (const EStoreError& Error) {
            Trouble.Failed(Error.what());
            commits.WaitPast(seen, StoreRetryMs);
            continue;
        }
        if (!ran)
            commits.WaitPast(seen);
    }
}

bool TReceiveCommandRunner::RunNext()
{
    const std::optional<TEventRecord> event = Store.NextCommandEvent(NowMs() - DeliveryWindowMs);
    if (!event)
        return false;
    // A message that is not found runs nothing, yet its event is marked below, so it does not hold
    // up the events after it.
    if (const std::optional<TMessageDetail> message = Store.Find(event->MessageId)) {
        const TChildResult result = RunChild(ReceiveCommandRun(Words, *message, TimeLimitMs));
        const bool worked = result.End == TChildEnd::Exited && result.Status == 0;
        ReportEvent(worked ? KindState : KindError,
                    Utf8ToCp1251(ReceiveCommandOutcome(event->MessageId, result, TimeLimitMs)));
    }
    // Marked only after the run: if this throws, the command may run again for the same message.
    Store.CommandRan(event->Id);
    return true;
}
