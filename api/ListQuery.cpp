#include "api/ListQuery.h"

#include <optional>

#include "store/MomentText.h"
#include "sms/SendInput.h"
#include "text/PositiveDecimal.h"

namespace {

// Filter with since, limit and after read into it; the refusal of the first that does not read.
TResult<TMessageFilter, TFieldRefusal> ReadPage(const std::function<std::string(std::string_view)>& Field,
                                                TMessageFilter Filter)
{
    Filter.Limit = DefaultListLimit;
    if (const std::string since = Field("since"); !since.empty()) {
        Filter.SinceMs = ParseMoment(since);
        if (!Filter.SinceMs)
            return TFieldRefusal{"since", "must be a UTC time such as 2026-12-25T18:00:00Z"};
    }
    if (const std::string limit = Field("limit"); !limit.empty()) {
        const std::optional<int64_t> n = PositiveDecimal(limit);
        if (!n || *n > MaxListLimit)
            return TFieldRefusal{"limit", "must be a whole number from 1 to " + std::to_string(MaxListLimit)};
        Filter.Limit = static_cast<int>(*n);
    }
    if (const std::string after = Field("after"); !after.empty()) {
        Filter.BeforeId = PositiveDecimal(after);
        if (!Filter.BeforeId)
            return TFieldRefusal{"after", "must be the cursor a page gave"};
    }
    return Filter;
}

} // namespace

TResult<TMessageFilter, TFieldRefusal> ReadListQuery(const std::function<std::string(std::string_view)>& Field)
{
    TMessageFilter filter;
    filter.Outgoing = true;
    if (const std::string state = Field("state"); !state.empty()) {
        filter.State = MessageStateFromName(state);
        if (!filter.State || *filter.State == TMessageState::Received)
            return TFieldRefusal{"state", "unknown state '" + state + "'"};
    }
    filter.Number = Trimmed(Field("to"));
    return ReadPage(Field, std::move(filter));
}

TResult<TMessageFilter, TFieldRefusal> ReadInboxQuery(const std::function<std::string(std::string_view)>& Field)
{
    TMessageFilter filter;
    filter.Outgoing = false;
    return ReadPage(Field, std::move(filter));
}
