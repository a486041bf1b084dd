/*
 * Holds one database connection that listens on the given channels and passes each notification to
 * the signals of that name. An error marks the run as lost, and the loop then repeats LISTEN until
 * it succeeds.
 */
#include "dispatch/StoreListener.h"

#include <memory>

#include "events/ReportEvent.h"
#include "platform/Clock.h"
#include "platform/Socket.h"
#include "store/ChangeSignal.h"
#include "store/MessageStore.h"
#include "store/postgres/PostgresConnection.h"

namespace {

// How often the thread looks at Terminated between notifications.
constexpr int ListenStepMs = 500;
// The pause after a failure before the connection's own back-off is asked again.
constexpr int FailurePauseMs = 100;

} // namespace

TStoreListener::TStoreListener(std::string StoreUrl, std::vector<TListenedChannel> Channels)
    : StoreUrl(std::move(StoreUrl)), Channels(std::move(Channels))
{
}

void TStoreListener::NotifyAll()
{
    // Signal must be set in each entry, as it is not tested for null.
    for (const TListenedChannel& listened : Channels)
        listened.Signal->Notify();
}

void TStoreListener::Execute()
{
    std::unique_ptr<TPgConnection> db;
    bool listening = false;
    bool lost = false;
    while (!Terminated()) {
        try {
            if (!db)
                db = std::make_unique<TPgConnection>(StoreUrl);
            if (!listening) {
                // PostgreSQL folds an unquoted name to lower case, and the comparison below is
                // exact, so Channel must be lower-case.
                for (const TListenedChannel& listened : Channels)
                    db->Exec("LISTEN " + listened.Channel);
                listening = true;
                if (lost)
                    ReportEvent(KindInfo, "Queue: listening on " + db->Where() + " again");
                lost = false;
                // Comes after LISTEN: a change committed earlier sends this connection nothing, so
                // the waiters must look for themselves.
                NotifyAll();
            }
            if (!WaitSocketReadable(db->Socket(), ListenStepMs))
                continue;
            for (const std::string& channel : db->Notifications())
                for (const TListenedChannel& listened : Channels)
                    if (listened.Channel == channel)
                        listened.Signal->Notify();
        } catch (const EStoreError& error) {
            // Only the first failure of a run is reported; lost is cleared once every LISTEN has
            // succeeded.
            if (!lost) {
                ReportEvent(KindError, std::string("Queue: ") + error.what());
                NotifyAll();
            }
            lost = true;
            listening = false;
            SleepMs(FailurePauseMs);
        }
    }
}
