/*
 * Names the outcomes of a cancel and derives two plain calls from the virtual ones: Enqueue keeps
 * just the ids of Submit and DueEvents just the events of DueDeliveries, in the same order.
 */
#include "store/MessageStore.h"

const char* CancelOutcomeName(TCancelOutcome Outcome)
{
    switch (Outcome) {
    case TCancelOutcome::Cancelled: return "cancelled";
    case TCancelOutcome::NotFound: return "not found";
    case TCancelOutcome::NotQueued: return "not queued";
    }
    return "?";
}

// The row ClaimIn has just inserted, built without reading it back: attempt number 1, not ended,
// no error.
TAttemptRecord FirstAttempt(const TStoredMessage& Leased, int64_t StartedMs)
{
    return {Leased.Id, 1, Leased.Route, StartedMs, std::nullopt, {}};
}

std::vector<int64_t> TMessageStore::Enqueue(const std::vector<TNewMessage>& Messages, int64_t NowMs)
{
    std::vector<int64_t> ids;
    for (const TSubmitted& submitted : Submit(Messages, NowMs))
        ids.push_back(submitted.Id);
    return ids;
}

std::vector<TEventRecord> TMessageStore::DueEvents(int64_t NowMs, int64_t SinceMs, int Limit)
{
    std::vector<TEventRecord> events;
    for (TDueEvent& due : DueDeliveries(NowMs, SinceMs, Limit))
        events.push_back(std::move(due.Event));
    return events;
}
