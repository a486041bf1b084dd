#include "dispatch/StoreListener.h"

#include <memory>

#include "store/ChangeSignal.h"
#include "events/ReportEvent.h"
#include "platform/Clock.h"
#include "platform/Socket.h"
#include "store/MessageStore.h"
#include "store/postgres/PostgresConnection.h"

namespace {

// How often the thread looks at Terminated between notifications.
constexpr int ListenStepMs = 500;
// The pause after a failure before the connection's own back-off is asked again.
constexpr int FailurePauseMs = 100;

} // namespace

TStoreListener::TStoreListener(TChangeSignal& Signal, std::string StoreUrl, std::string Channel, std::string Listener)
    : Signal(Signal), StoreUrl(std::move(StoreUrl)), Channel(std::move(Channel)), Listener(std::move(Listener))
{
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
                db->Exec("LISTEN " + Channel);
                listening = true;
                if (lost)
                    ReportEvent(KindInfo, Listener + ": listening on " + db->Where() + " again");
                lost = false;
                Signal.Notify();
            }
            if (WaitSocketReadable(db->Socket(), ListenStepMs) && !db->Notifications().empty())
                Signal.Notify();
        } catch (const EStoreError& error) {
            if (!lost)
                ReportEvent(KindError, Listener + ": " + error.what());
            lost = true;
            listening = false;
            SleepMs(FailurePauseMs);
        }
    }
}
