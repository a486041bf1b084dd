#pragma once
#include <functional>
#include <mutex>

#include "store/ChangeSignal.h"
#include "store/MessageStore.h"

// What the message stores on one SQL connection share, whatever the database: the lock of the
// connection, and the calls made of the backend's statements in one transaction each (claims,
// parts with the early status reports they take, ends of attempts with the settling of a sent
// message, the joining of received parts by the rule of store/Reassembly).
class TSqlMessageStore : public TMessageStore {
public:
    // A received part and its row id.
    struct TPartRow {
        int64_t RowId = 0;
        TReceivedPart Part;
    };

    std::optional<TMessageDetail> Claim(const TClaimRequest& Request) override;
    TPartRecorded RecordPart(const TPartRecord& Part, const std::string& Claimer) override;
    TAttemptEnded EndAttempt(const TAttemptEnd& End) override;
    TEndAndClaim EndAttemptAndClaim(const TAttemptEnd& End, const TClaimRequest& Next,
                                    const TClaimOpening& Opening) override;
    TReceivedOutcome RecordReceived(const TReceivedPart& Part) override;
    std::vector<int64_t> CloseOverdueParts(int64_t NowMs, int64_t TimeoutMs) override;
    TChangeSignal& Commits() override { return CommitSignal; }

protected:
    static std::vector<TReceivedPart> PartsOf(const std::vector<TPartRow>& Rows);

    // Runs Work under Lock in one transaction: committed when Work returns true, rolled back
    // when it returns false or throws.
    virtual void Transact(const std::function<bool()>& Work) = 0;

    // The backend's statements, each inside the caller's transaction.
    virtual std::optional<TMessageDetail> ClaimIn(const TClaimRequest& Request) = 0;
    // The part and its message's part count and reference; false, with nothing written, when
    // Claimer does not hold the message's lease.
    virtual bool WritePart(const TPartRecord& Part, const std::string& Claimer) = 0;
    // The end of the attempt after its last part: the message's state, its lease let go;
    // false when Claimer does not hold the lease.
    virtual bool EndAttemptIn(const TAttemptEnd& End) = 0;
    virtual std::optional<TMessageDetail> Load(int64_t Id) = 0;
    // The unmatched status reports that came for Part during its attempt, matched to it with
    // what they do (store/DeliveryRule); the message's row locked where the database locks.
    virtual std::vector<TDeliveryChange> MatchEarlyReports(const TPartRecord& Part) = 0;
    virtual void WriteSettled(const TSettledMessage& Settled, int64_t NowMs) = 0;
    // Keeps other processes from joining received parts until the transaction ends.
    virtual void LockReceivedParts() = 0;
    // The parts recorded from Part's sender under its reference and count: those of its
    // number, and those waiting to be joined, first come first.
    virtual std::vector<TPartRow> SameParts(const TReceivedPart& Part) = 0;
    virtual std::vector<TPartRow> WaitingParts(const TReceivedPart& Part) = 0;
    // Every part waiting to be joined, first come first.
    virtual std::vector<TPartRow> AllWaitingParts() = 0;
    virtual int64_t InsertReceivedPart(const TReceivedPart& Part) = 0;
    // The received message of Parts (first come first), Complete or not; its id.
    virtual int64_t InsertReceivedMessage(const std::vector<TReceivedPart>& Parts, bool Complete, int64_t NowMs) = 0;
    virtual void JoinPart(int64_t RowId, int64_t MessageId) = 0;

    std::mutex Lock; // the connection, for one call
    TChangeSignal CommitSignal; // notified by the backend's connection after each commit that wrote

private:
    // EndAttempt inside the caller's transaction.
    TAttemptEnded EndIn(const TAttemptEnd& End);
    int64_t JoinReceivedParts(const std::vector<TPartRow>& Rows, bool Complete, int64_t NowMs);
};
