/*
 * Builds the store's compound operations from the backend's single statements, each operation as
 * one Transact call whose Work returns false to undo everything. Outgoing messages go through a
 * claim, recorded parts and the end of the attempt, guarded by the claimer's lease; received parts
 * are classed by ArrivalOf and joined into messages. The lambdas fill in the results, which are
 * returned after the transaction has ended.
 */
#include "store/SqlMessageStore.h"

#include "store/DeliveryRule.h"
#include "store/Reassembly.h"

std::vector<TReceivedPart> TSqlMessageStore::PartsOf(const std::vector<TPartRow>& Rows)
{
    std::vector<TReceivedPart> parts;
    for (const TPartRow& row : Rows)
        parts.push_back(row.Part);
    return parts;
}

std::optional<TMessageDetail> TSqlMessageStore::Claim(const TClaimRequest& Request)
{
    std::optional<TMessageDetail> claimed;
    Transact([&] {
        claimed = ClaimIn(Request);
        return true;
    });
    return claimed;
}

TPartRecorded TSqlMessageStore::RecordPart(const TPartRecord& Part, const std::string& Claimer)
{
    TPartRecorded recorded;
    Transact([&] {
        if (!WritePart(Part, Claimer))
            return false;
        recorded = {true, MatchEarlyReports(Part)};
        return true;
    });
    return recorded;
}

TAttemptEnded TSqlMessageStore::EndIn(const TAttemptEnd& End)
{
    // A refusal returns a default result; the callers hand its Held to Transact, and it must be
    // false so that a part and matches already written are rolled back.
    if (!MessageStateMayBecome(TMessageState::Sending, End.State))
        return {};
    // The last part goes first, because WritePart needs the lease that EndAttemptIn lets go.
    if (End.LastPart && !WritePart(*End.LastPart, End.Claimer))
        return {};
    TAttemptEnded ended{true, End.LastPart ? MatchEarlyReports(*End.LastPart) : std::vector<TDeliveryChange>{}, {}};
    if (!EndAttemptIn(End))
        return {};
    // Only reports settle a sent message, and none match one that asked for none.
    if (End.State == TMessageState::Sent && (!End.LastPart || End.LastPart->ReportsAsked))
        ended.Settled = SettledBy(Load(End.MessageId));
    if (ended.Settled)
        WriteSettled(*ended.Settled, End.NowMs);
    return ended;
}

TAttemptEnded TSqlMessageStore::EndAttempt(const TAttemptEnd& End)
{
    TAttemptEnded ended;
    Transact([&] {
        ended = EndIn(End);
        return ended.Held;
    });
    return ended;
}

TEndAndClaim TSqlMessageStore::EndAttemptAndClaim(const TAttemptEnd& End, const TClaimRequest& Next,
                                                  const TClaimOpening& Opening)
{
    TEndAndClaim done;
    Transact([&] {
        TAttemptEnded ended = EndIn(End);
        if (!ended.Held)
            return false;
        done = {std::move(ended), ClaimIn(Next)};
        // Opening runs inside the transaction and under Lock, so it must not call this store
        // again: the mutex is not recursive.
        if (done.Next)
            if (const std::optional<TPartRecord> opened = Opening(*done.Next))
                WritePart(*opened, Next.Claimer);
        return true;
    });
    return done;
}

int64_t TSqlMessageStore::JoinReceivedParts(const std::vector<TPartRow>& Rows, bool Complete, int64_t NowMs)
{
    const int64_t id = InsertReceivedMessage(PartsOf(Rows), Complete, NowMs);
    for (const TPartRow& row : Rows)
        JoinPart(row.RowId, id);
    return id;
}

TReceivedOutcome TSqlMessageStore::RecordReceived(const TReceivedPart& Part)
{
    TReceivedOutcome outcome;
    Transact([&] {
        // Taken before reading: otherwise two processes, each bringing one half of a message,
        // could both see the other half missing and leave both waiting.
        LockReceivedParts();
        // These include parts already joined, so a repeat listed after its message was whole is
        // still a duplicate.
        const std::vector<TPartRow> same = SameParts(Part);
        std::vector<TPartRow> waiting = WaitingParts(Part);
        outcome = {ArrivalOf(PartsOf(same), PartsOf(waiting), Part), {}};
        switch (outcome.Arrival) {
        case TPartArrival::Duplicate:
            return false;
        case TPartArrival::Waiting:
            InsertReceivedPart(Part);
            break;
        case TPartArrival::StartsAnother:
            // The waiting rows were read before the new part is inserted, so the incomplete
            // message takes only the old parts.
            outcome.Messages.push_back(JoinReceivedParts(waiting, false, Part.ReceivedMs));
            InsertReceivedPart(Part);
            break;
        case TPartArrival::Completes:
            // Appended last to keep the first-come order InsertReceivedMessage expects, with its
            // row id for JoinPart.
            waiting.push_back({InsertReceivedPart(Part), Part});
            outcome.Messages.push_back(JoinReceivedParts(waiting, true, Part.ReceivedMs));
            break;
        }
        return true;
    });
    return outcome;
}

std::vector<int64_t> TSqlMessageStore::CloseOverdueParts(int64_t NowMs, int64_t TimeoutMs)
{
    std::vector<int64_t> messages;
    Transact([&] {
        LockReceivedParts();
        const std::vector<TPartRow> rows = AllWaitingParts();
        // PartsOf keeps order and length, so the indexes also fit rows.
        for (const std::vector<size_t>& group : OverdueGroups(PartsOf(rows), NowMs, TimeoutMs)) {
            std::vector<TPartRow> members;
            for (const size_t i : group)
                members.push_back(rows[i]);
            messages.push_back(JoinReceivedParts(members, false, NowMs));
        }
        return true;
    });
    return messages;
}
