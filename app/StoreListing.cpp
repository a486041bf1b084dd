#include "app/StoreListing.h"

#include "app/RouteBeats.h"
#include "store/MessageStore.h"
#include "store/MessageText.h"
#include "routing/PrefixList.h"

namespace {

TListedMessage Listed(const TStoredMessage& M)
{
    return {M.Id,    M.Outgoing,  M.Number,           M.Text,           MessageStateName(M.State),
            M.Route, M.PartCount, UtcText(M.CreatedMs), UtcText(M.UpdatedMs), M.LastError,
            M.CentreMs ? UtcText(*M.CentreMs) : std::string()};
}

} // namespace

std::vector<TListedMessage> ListStored(TMessageStore& Store, const TMessageQuery& Query)
{
    TMessageFilter filter;
    if (!Query.State.empty()) {
        filter.State = MessageStateFromName(Query.State);
        if (!filter.State)
            return {};
    }
    filter.Number = Query.Number;
    filter.Limit = Query.Limit;
    if (Query.BeforeId > 0)
        filter.BeforeId = Query.BeforeId;
    if (Query.AfterId > 0)
        filter.AfterId = Query.AfterId;
    std::vector<TListedMessage> listed;
    for (const TStoredMessage& m : Store.List(filter))
        listed.push_back(Listed(m));
    return listed;
}

TRouteQueue StoredRouteQueue(TMessageStore& Store, const std::string& PrefixList)
{
    const TQueueSummary queued = Store.QueuedFor(PrefixRuns(PrefixList));
    return {queued.Count, queued.OldestCreatedMs};
}

std::vector<TInstanceRoutes> StoredInstances(const TOwnRoutes& Own, int64_t NowMs)
{
    std::vector<TInstanceRoutes> instances;
    for (const TRouteBeat& beat : EveryInstanceRoutes(Own, NowMs)) {
        if (instances.empty() || instances.back().Name != beat.Instance)
            instances.push_back({beat.Instance, beat.Instance == Own.Instance, InstanceIsDown(beat, NowMs), {}});
        instances.back().Routes.push_back({beat.Route, RouteBeatStateName(beat.State), beat.Device, beat.Queued});
    }
    return instances;
}
