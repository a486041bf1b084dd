/*
 * Turns PostgreSQL notifications into wake-ups of the queue signal. The loop connects, issues
 * LISTEN, then waits in short steps; any store error sends it back to the LISTEN step.
 */
#include "dispatch/QueueListener.h"

#include <memory>

#include "dispatch/QueueSignal.h"
#include "events/ReportEvent.h"
#include "platform/Clock.h"
#include "platform/Socket.h"
#include "store/postgres/PostgresConnection.h"
#include "store/postgres/PostgresMessageStore.h"

namespace {

// How often the thread looks at Terminated between notifications.
constexpr int ListenStepMs = 500;
// The pause after a failure before the connection's own back-off is asked again.
constexpr int FailurePauseMs = 100;

} // namespace

TQueueListener::TQueueListener(TQueueSignal& Signal, std::string StoreUrl)
    : Signal(Signal), StoreUrl(std::move(StoreUrl))
{
}

void TQueueListener::Execute()
{
    std::unique_ptr<TPgConnection> db;
    bool listening = false;
    bool lost = false;
    while (!Terminated()) {
        try {
            if (!db)
                db = std::make_unique<TPgConnection>(StoreUrl);
            if (!listening) {
                db->Exec(std::string("LISTEN ") + TPostgresMessageStore::QueueChannel);
                listening = true;
                if (lost)
                    ReportEvent(KindInfo, "Queue: listening on " + db->Where() + " again");
                lost = false;
                // Notifications sent while nobody listened are not delivered later, so waiters are
                // woken once after each successful LISTEN to look for themselves.
                Signal.Notify();
            }
            if (WaitSocketReadable(db->Socket(), ListenStepMs) && !db->Notifications().empty())
                Signal.Notify();
        } catch (const EStoreError& error) {
            // Only the first failure of an outage is reported; later ones stay quiet until
            // listening works again.
            if (!lost)
                ReportEvent(KindError, std::string("Queue: ") + error.what());
            lost = true;
            // A LISTEN lasts only as long as its session, so it must be issued again.
            listening = false;
            SleepMs(FailurePauseMs);
        }
    }
}
