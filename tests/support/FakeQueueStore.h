#pragma once
// A store for the queue's sender: each claim gives the next message the test put in Claims
// (none once they ran out), the writes are kept in the order they came, and a test makes any
// part's record fail or find the lease lost through OnRecordPart. Any thread may call it.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/StoreStub.h"

class TFakeQueueStore : public TStoreStub {
public:
    // Given each part record before it is kept: true keeps it held, false finds the lease
    // lost; it may throw EStoreError.
    using TPartCheck = std::function<bool(const TPartRecord& Part)>;

    void AddClaim(TMessageDetail Claimed)
    {
        std::lock_guard hold(Lock);
        Claims.push_back(std::move(Claimed));
    }
    void CheckParts(TPartCheck Check)
    {
        std::lock_guard hold(Lock);
        OnRecordPart = std::move(Check);
    }

    // What the store was told, one line a call: "claim", "release", "resumed 7",
    // "part 1/3 writing", "part 1/3 submitted 17", "end sent" ...
    std::vector<std::string> Calls()
    {
        std::lock_guard hold(Lock);
        return Told;
    }
    std::vector<TAttemptEnd> Ends()
    {
        std::lock_guard hold(Lock);
        return Ended;
    }

    int ReleaseLeases(const std::string&, int64_t) override
    {
        Tell("release");
        return 0;
    }
    int ExpireOverdue(int64_t) override { return 0; }
    std::optional<TMessageDetail> Claim(const TClaimRequest&) override
    {
        Tell("claim");
        return TakeClaim();
    }
    bool MarkResumed(int64_t Id, const std::string&) override
    {
        Tell("resumed " + std::to_string(Id));
        return true;
    }
    TPartRecorded RecordPart(const TPartRecord& Part, const std::string&) override
    {
        TPartCheck check;
        {
            std::lock_guard hold(Lock);
            check = OnRecordPart;
        }
        const bool held = !check || check(Part);
        Tell(PartLine(Part) + (held ? "" : " refused: lease lost"));
        return {.Held = held, .Matched = {}};
    }
    TAttemptEnded EndAttempt(const TAttemptEnd& End) override
    {
        KeepEnd(End);
        return {.Held = true, .Matched = {}, .Settled = std::nullopt};
    }
    TEndAndClaim EndAttemptAndClaim(const TAttemptEnd& End, const TClaimRequest&, const TClaimOpening& Opening) override
    {
        KeepEnd(End);
        std::optional<TMessageDetail> next = TakeClaim();
        if (next)
            if (const std::optional<TPartRecord> opened = Opening(*next))
                Tell("claim, " + PartLine(*opened));
        return {.Ended = {.Held = true, .Matched = {}, .Settled = std::nullopt}, .Next = std::move(next)};
    }

private:
    static std::string PartLine(const TPartRecord& Part)
    {
        std::string line = "part " + std::to_string(Part.PartNo) + "/" + std::to_string(Part.PartCount) + " " +
                           PartStateName(Part.State);
        return Part.PhoneRef ? line + " " + std::to_string(*Part.PhoneRef) : line;
    }

    void Tell(std::string Line)
    {
        std::lock_guard hold(Lock);
        Told.push_back(std::move(Line));
    }

    void KeepEnd(const TAttemptEnd& End)
    {
        std::lock_guard hold(Lock);
        Told.push_back(std::string("end ") + MessageStateName(End.State) +
                       (End.LastPart ? ", " + PartLine(*End.LastPart) : std::string()));
        Ended.push_back(End);
    }

    std::optional<TMessageDetail> TakeClaim()
    {
        std::lock_guard hold(Lock);
        if (Claims.empty())
            return std::nullopt;
        TMessageDetail claimed = std::move(Claims.front());
        Claims.pop_front();
        return claimed;
    }

    std::mutex Lock; // guards everything below
    std::deque<TMessageDetail> Claims;
    TPartCheck OnRecordPart;
    std::vector<std::string> Told;
    std::vector<TAttemptEnd> Ended;
};
