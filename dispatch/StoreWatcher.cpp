/*
 * Turns writes to the store's files into notifications of one signal, looking for them only while
 * some thread waits on it.
 */
#include "dispatch/StoreWatcher.h"

#include <algorithm>

#include "events/ReportEvent.h"
#include "store/ChangeSignal.h"
#include "store/open/OpenStore.h"

namespace {

// How often the thread looks at Terminated between changes.
constexpr int WatchStepMs = 500;

bool IsStoreFile(const std::string& Name)
{
    // A prefix test, so SQLite's journals, named after the database file with a suffix, match too.
    return Name.starts_with(MessageStoreFileName);
}

} // namespace

TStoreWatcher::TStoreWatcher(TChangeSignal& Signal, std::string DataPath, std::string Watcher)
    : Signal(Signal), DataPath(std::move(DataPath)), Watcher(std::move(Watcher))
{
}

TStatus TStoreWatcher::Start()
{
    // The watch must stand before the thread runs, since Execute uses it without setting it up.
    if (const TStatus watching = Watch.Watch(DataPath); !watching)
        return watching;
    return Resume();
}

void TStoreWatcher::Execute()
{
    while (!Terminated()) {
        if (!Signal.WaitForWaiter(WatchStepMs))
            continue;
        const TSystemResult<std::vector<std::string>> changed = Watch.Wait(WatchStepMs);
        if (!changed) {
            ReportEvent(KindError, Watcher + ": watching " + DataPath + " failed: " + changed.Error().Text());
            // Ends the thread, so this watcher notifies nobody from then on.
            return;
        }
        if (std::ranges::any_of(changed.Value(), IsStoreFile))
            Signal.Notify();
    }
}
