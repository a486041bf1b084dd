/*
 * Answers what the web pages ask of the message store by turning store records into the rows those
 * pages show. ListStored has two paths: the unmatched state reads status reports, while any other
 * state, or none, reads messages through a filter. Store errors are not caught here and reach the
 * caller.
 */
#include "app/StoreListing.h"

#include "app/RouteBeats.h"
#include "sms/StatusReport.h"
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

// An unmatched status report as a received row: its recipient, reference and status.
TListedMessage ListedReport(const TReportRecord& R)
{
    const std::string text = "status report for reference " + std::to_string(R.Reference) + ": " +
                             ReportStatusText(static_cast<uint8_t>(R.Status));
    // Filled by position like Listed: not outgoing, one part, and the discharge time where a
    // message has its update time, "-" if the report has none.
    return {R.Id,  false, R.Recipient, text, UnmatchedState, R.Route, 1, UtcText(R.ReceivedMs),
            R.DischargeMs ? UtcText(*R.DischargeMs) : std::string("-"), "",
            R.CentreMs ? UtcText(*R.CentreMs) : std::string()};
}

} // namespace

std::vector<TListedMessage> ListStored(TMessageStore& Store, const TMessageQuery& Query)
{
    if (Query.State == UnmatchedState) {
        std::vector<TListedMessage> listed;
        // An id to page from asks for a further page, which this list does not have, so the answer
        // is empty without reading the store.
        if (Query.BeforeId > 0 || Query.AfterId > 0)
            return listed;
        for (const TReportRecord& report : Store.UnmatchedReports(Query.Number, Query.Limit))
            listed.push_back(ListedReport(report));
        return listed;
    }
    TMessageFilter filter;
    if (!Query.State.empty()) {
        // An unknown name leaves filter.State empty, the same as asking for no state at all, so it
        // must return here or the page would list messages of every state.
        filter.State = MessageStateFromName(Query.State);
        if (!filter.State)
            return {};
    }
    filter.Number = Query.Number;
    filter.Limit = Query.Limit;
    // Zero or less means no bound, and the filter's field stays as constructed.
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
        // A new group starts when the name differs from the last group's, so the beats of one
        // instance must be adjacent: A, A, B gives two groups, but A, B, A would give three.
        // Whether an instance is down is judged by the first beat of its group.
        if (instances.empty() || instances.back().Name != beat.Instance)
            instances.push_back({beat.Instance, beat.Instance == Own.Instance, InstanceIsDown(beat, NowMs), {}});
        instances.back().Routes.push_back({beat.Route, RouteBeatStateName(beat.State), beat.Device, beat.Queued});
    }
    return instances;
}
