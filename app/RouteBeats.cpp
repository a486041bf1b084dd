/*
 * Builds the rows that describe routes, for this instance alone or for all instances. This
 * instance's rows are made fresh from the route table, the dispatchers and the store's queue
 * counts; the others come from the store.
 */
#include "app/RouteBeats.h"

#include "api/RouteView.h"
#include "dispatch/Dispatcher.h"
#include "routing/PrefixList.h"
#include "store/MessageStore.h"

namespace {

TRouteBeatState StateOf(const TRouteView& View, const TDispatcher* Dispatcher, int64_t NowMs)
{
    // Tested first, so a route without a connection shows Off even while its dispatcher rests.
    if (!View.Connected)
        return TRouteBeatState::Off;
    return Dispatcher && Dispatcher->Resting(NowMs) ? TRouteBeatState::Resting : TRouteBeatState::Connected;
}

} // namespace

std::vector<TRouteBeat> OwnRouteBeats(const TOwnRoutes& Own, int64_t NowMs)
{
    std::vector<TRouteBeat> beats;
    for (TRouteView& view : RouteViews(Own.Routes)) {
        const int64_t queued = view.Enabled ? Own.Store.QueuedFor(PrefixRuns(view.Prefixes)).Count : 0;
        // Route counts from 1 and Dispatchers from 0: route 3 uses entry 2.
        const TRouteBeatState state = StateOf(view, Own.Dispatchers[static_cast<size_t>(view.Route - 1)], NowMs);
        beats.push_back({Own.Instance, view.Route, std::move(view.Device), state, view.Enabled, view.Connected,
                         std::move(view.Phone), std::move(view.Operator), std::move(view.Signal),
                         std::move(view.Battery), std::move(view.Prefixes), queued, std::move(view.LastError), NowMs,
                         Own.EveryMs});
    }
    return beats;
}

std::vector<TRouteBeat> EveryInstanceRoutes(const TOwnRoutes& Own, int64_t NowMs)
{
    std::vector<TRouteBeat> routes = OwnRouteBeats(Own, NowMs);
    // A stored beat of this instance is skipped, since the fresh rows above already stand for it.
    for (TRouteBeat& beat : Own.Store.RouteBeats())
        if (beat.Instance != Own.Instance)
            routes.push_back(std::move(beat));
    return routes;
}
