#pragma once
#include <functional>
#include <memory>
#include <string>

#include "store/ChangeSignal.h"
#include "store/CommitQueue.h"
#include "store/MessageStore.h"
#include "store/SqlSession.h"

// The message store over one SQL session, whatever the database: every call's rule, written
// once in statements the session runs, each call's changes one atomic unit through Transact.
class TSqlMessageStore : public TMessageStore {
public:
    // Announced on Session's queue channel whenever a message becomes due.
    static constexpr const char* QueueChannel = "qarn_queue";
    // Announced on the session's channel by every transaction that wrote, as it commits.
    static constexpr const char* CommitChannel = "qarn_commits";

    explicit TSqlMessageStore(std::unique_ptr<TSqlSession> Session);

    std::string Location() const override;
    std::vector<TSubmitted> Submit(const std::vector<TNewMessage>& Messages, int64_t NowMs) override;
    int64_t Record(const TFinishedMessage& Message, int64_t NowMs) override;
    std::optional<TMessageDetail> Claim(const TClaimRequest& Request) override;
    TPartRecorded RecordPart(const TPartRecord& Part, const std::string& Claimer) override;
    bool MarkResumed(int64_t MessageId, const std::string& Claimer) override;
    TAttemptEnded EndAttempt(const TAttemptEnd& End) override;
    TEndAndClaim EndAttemptAndClaim(const TAttemptEnd& End, const TClaimRequest& Next,
                                    const TClaimOpening& Opening) override;
    int ReleaseLeases(const std::string& Claimer, int64_t NowMs) override;
    int ExpireOverdue(int64_t NowMs) override;
    TCancelOutcome Cancel(int64_t Id, int64_t NowMs) override;
    TQueueSummary QueuedFor(const std::vector<std::string>& Prefixes) override;
    TReceivedOutcome RecordReceived(const TReceivedPart& Part) override;
    std::vector<int64_t> CloseOverdueParts(int64_t NowMs, int64_t TimeoutMs) override;
    TDeliveryChange RecordReport(const TReportRecord& Report, int64_t WindowMs) override;
    std::vector<TReportRecord> UnmatchedReports(const std::string& Number, int Limit) override;
    std::vector<TDueEvent> DueDeliveries(int64_t NowMs, int64_t SinceMs, int Limit) override;
    void EndDeliveries(const std::vector<TDeliveryEnd>& Ends) override;
    int64_t PendingEvents(int64_t SinceMs) override;
    std::optional<TEventRecord> NextCommandEvent(int64_t SinceMs) override;
    std::optional<int64_t> NextEventDueMs(int64_t SinceMs) override;
    std::optional<int64_t> FirstWaitingPartMs() override;
    TChangeSignal& Commits() override { return CommitSignal; }
    void CommandRan(int64_t EventId) override;
    std::optional<TMessageDetail> Find(int64_t Id) override;
    std::vector<TStoredMessage> List(const TMessageFilter& Filter) override;
    TStoreStatistics Statistics() override;
    void WriteBeats(const std::vector<TRouteBeat>& Beats) override;
    std::vector<TRouteBeat> RouteBeats() override;
    void Probe() override;

    // A received part and its row id.
    struct TPartRow {
        int64_t RowId = 0;
        TReceivedPart Part;
    };

private:
    // Runs Work in the transaction of the calls that wait at the same time (TCommitQueue): its
    // changes kept when it returns true, undone when it returns false or throws; returns once
    // they are committed. Every use of the session goes through here, and no work calls it.
    void Transact(const std::function<bool()>& Work) { Queue.Run(Work); }
    std::unique_ptr<TSqlStatement> Query(std::string_view Sql) { return Session->Prepare(Sql); }

    // Parts of calls, inside the caller's transaction.
    std::vector<TSubmitted> SubmitNew(const std::vector<TNewMessage>& Messages, int64_t NowMs);
    TSubmitted SubmitReferenced(const TNewMessage& Message, int64_t NowMs);
    void RecordFinishedSend(int64_t Id, const TFinishedMessage& Message, int64_t NowMs);
    std::optional<TMessageDetail> ClaimIn(const TClaimRequest& Request);
    // The part and its message's part count and reference; false, with nothing written, when
    // Claimer does not hold the message's lease.
    bool WritePart(const TPartRecord& Part, const std::string& Claimer);
    TAttemptEnded EndIn(const TAttemptEnd& End);
    // The end of the attempt after its last part: the message's state, its lease let go;
    // false when Claimer does not hold the lease.
    bool EndAttemptIn(const TAttemptEnd& End);
    std::optional<TMessageDetail> Load(int64_t Id);
    std::vector<TPartRecord> LoadParts(int64_t Id);
    std::vector<TAttemptRecord> LoadAttempts(int64_t Id);
    std::vector<TDeliveryChange> MatchEarlyReports(const TPartRecord& Part);
    TDeliveryChange ApplyReport(const TReportRecord& Report, int64_t NowMs);
    void WriteSettled(const TSettledMessage& Settled, int64_t NowMs);
    std::vector<TPartRow> PartRows(TSqlStatement& Query);
    std::vector<TPartRow> SameParts(const TReceivedPart& Part);
    std::vector<TPartRow> WaitingParts(const TReceivedPart& Part);
    int64_t InsertReceivedPart(const TReceivedPart& Part);
    // The received parts of Due's received messages, into them.
    void LoadReceivedParts(std::vector<TDueEvent>& Due);
    int64_t JoinReceivedParts(const std::vector<TPartRow>& Rows, bool Complete, int64_t NowMs);

    std::unique_ptr<TSqlSession> Session; // used by the queue's leader only
    TCommitQueue Queue{*Session};
    const std::string Where; // Session's location at opening
    TChangeSignal CommitSignal; // notified by the session after each commit that wrote
};
