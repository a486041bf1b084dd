/*
 * Decides how received parts become messages, working on plain vectors and keeping no state.
 * ArrivalOf classes a new part against those already recorded, OverdueGroups picks the groups that
 * waited too long, and both rest on SameReceivedGroup for what belongs together. JoinedText and
 * JoinedCentreMs build a message from its parts.
 */
#include "store/Reassembly.h"

#include <algorithm>
#include <set>

bool SameReceivedGroup(const TReceivedPart& A, const TReceivedPart& B)
{
    return A.Sender == B.Sender && A.Reference == B.Reference && A.Count == B.Count;
}

bool SameReceivedPart(const TReceivedPart& A, const TReceivedPart& B)
{
    return SameReceivedGroup(A, B) && A.Sequence == B.Sequence && A.CentreMs == B.CentreMs && A.Text == B.Text;
}

TPartArrival ArrivalOf(const std::vector<TReceivedPart>& Known, const std::vector<TReceivedPart>& Waiting,
                       const TReceivedPart& Part)
{
    const auto same = [&](const TReceivedPart& Other) { return SameReceivedPart(Other, Part); };
    if (std::any_of(Known.begin(), Known.end(), same) || std::any_of(Waiting.begin(), Waiting.end(), same))
        return TPartArrival::Duplicate;
    std::set<int> numbers;
    for (const TReceivedPart& p : Waiting)
        if (SameReceivedGroup(p, Part))
            numbers.insert(p.Sequence);
    // Exact repeats returned above, so this part has a waiting part's number but another text or
    // time stamp: a different part 1 of 2 while one waits belongs to a new message.
    if (numbers.contains(Part.Sequence))
        return TPartArrival::StartsAnother;
    numbers.insert(Part.Sequence);
    // Distinct numbers are counted: with 1 and 3 of 3 waiting, part 2 makes three and completes.
    return static_cast<int>(numbers.size()) == Part.Count ? TPartArrival::Completes : TPartArrival::Waiting;
}

std::string JoinedText(std::vector<TReceivedPart> Parts)
{
    // The sort is stable, so parts with equal numbers keep the order they were given in.
    std::stable_sort(Parts.begin(), Parts.end(),
                     [](const TReceivedPart& A, const TReceivedPart& B) { return A.Sequence < B.Sequence; });
    std::string text;
    for (const TReceivedPart& p : Parts)
        text += p.Text;
    return text;
}

std::optional<int64_t> JoinedCentreMs(const std::vector<TReceivedPart>& Parts)
{
    std::optional<int64_t> centre;
    for (const TReceivedPart& p : Parts)
        if (p.CentreMs)
            centre = std::min(centre.value_or(INT64_MAX), *p.CentreMs);
    return centre;
}

std::vector<std::vector<size_t>> OverdueGroups(const std::vector<TReceivedPart>& Waiting, int64_t NowMs,
                                               int64_t TimeoutMs)
{
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < Waiting.size(); ++i) {
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<size_t>& G) {
            return SameReceivedGroup(Waiting[G.front()], Waiting[i]);
        });
        if (group == groups.end())
            groups.push_back({i});
        else
            group->push_back(i);
    }
    std::erase_if(groups, [&](const std::vector<size_t>& G) {
        int64_t first = INT64_MAX;
        for (const size_t i : G)
            first = std::min(first, Waiting[i].ReceivedMs);
        // The earliest arrival decides, so later parts do not extend the wait: at NowMs 100000
        // with a timeout of 60000, a group begun at 40000 is overdue and one begun at 40001 is
        // left out.
        return first > NowMs - TimeoutMs;
    });
    return groups;
}

const char* PartArrivalName(TPartArrival Arrival)
{
    switch (Arrival) {
    case TPartArrival::Duplicate: return "duplicate";
    case TPartArrival::Waiting: return "waiting";
    case TPartArrival::Completes: return "completes";
    case TPartArrival::StartsAnother: return "starts another";
    }
    return "?";
}
