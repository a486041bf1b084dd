/*
 * Keeps messages, their parts, attempts, reports and events in tables reached through one database
 * object. Some public calls are overridden here whole, while the private overrides are single
 * steps that the base class puts together. Writes to the messages table also fill the events table
 * through the schema's triggers, so new messages and state changes need no separate event insert.
 */
#pragma once
#include "store/SqlMessageStore.h"
#include "store/sqlite/SqliteDatabase.h"

// The message store in one SQLite file: WAL journal, synchronous=FULL, a busy timeout, so
// several processes on one host may share it. One connection, used by one thread at a time.
class TSqliteMessageStore : public TSqlMessageStore {
public:
    // Opens or creates Path and brings its schema up to date; EStoreError when it cannot.
    explicit TSqliteMessageStore(const std::string& Path);

    std::string Location() const override { return Db.Path(); }
    // A unique index on token_name and client_ref bars a second row with the same pair; rows whose
    // client_ref is NULL are outside it and may repeat.
    std::vector<TSubmitted> Submit(const std::vector<TNewMessage>& Messages, int64_t NowMs) override;
    int64_t Record(const TFinishedMessage& Message, int64_t NowMs) override;
    bool MarkResumed(int64_t MessageId, const std::string& Claimer) override;
    int ReleaseLeases(const std::string& Claimer, int64_t NowMs) override;
    int ExpireOverdue(int64_t NowMs) override;
    TCancelOutcome Cancel(int64_t Id, int64_t NowMs) override;
    TQueueSummary QueuedFor(const std::vector<std::string>& Prefixes) override;
    TDeliveryChange RecordReport(const TReportRecord& Report, int64_t WindowMs) override;
    std::vector<TReportRecord> UnmatchedReports(const std::string& Number, int Limit) override;
    std::vector<TEventRecord> DueEvents(int64_t NowMs, int64_t SinceMs, int Limit) override;
    void EndDeliveries(const std::vector<TDeliveryEnd>& Ends) override;
    int64_t PendingEvents(int64_t SinceMs) override;
    // The insert trigger sets command_pending to NOT outgoing, so a received message's first event
    // starts at 1 and later state changes start at 0.
    std::optional<TEventRecord> NextCommandEvent(int64_t SinceMs) override;
    void CommandRan(int64_t EventId) override;
    std::optional<int64_t> NextEventDueMs(int64_t SinceMs) override;
    std::optional<int64_t> FirstWaitingPartMs() override;
    std::optional<TMessageDetail> Find(int64_t Id) override;
    std::vector<TStoredMessage> List(const TMessageFilter& Filter) override;
    TStoreStatistics Statistics() override;
    void WriteBeats(const std::vector<TRouteBeat>& Beats) override;
    std::vector<TRouteBeat> RouteBeats() override;
    void Probe() override;

private:
    void RecordFinishedSend(int64_t Id, const TFinishedMessage& Message, int64_t NowMs);
    TDeliveryChange ApplyReport(const TReportRecord& Report, int64_t NowMs);

    // The statements TSqlMessageStore makes its calls of.
    void Transact(const std::function<bool()>& Work) override;
    // The messages_queue index holds queued rows by priority descending, then id: priority 5 with
    // id 9 comes before priority 0 with id 3.
    std::optional<TMessageDetail> ClaimIn(const TClaimRequest& Request) override;
    // The index for matching reports covers only parts with reports_asked = 1, and that column
    // defaults to 0.
    bool WritePart(const TPartRecord& Part, const std::string& Claimer) override;
    bool EndAttemptIn(const TAttemptEnd& End) override;
    std::optional<TMessageDetail> Load(int64_t Id) override;
    std::vector<TDeliveryChange> MatchEarlyReports(const TPartRecord& Part) override;
    void WriteSettled(const TSettledMessage& Settled, int64_t NowMs) override;
    void LockReceivedParts() override;
    std::vector<TPartRow> SameParts(const TReceivedPart& Part) override;
    std::vector<TPartRow> WaitingParts(const TReceivedPart& Part) override;
    std::vector<TPartRow> AllWaitingParts() override;
    int64_t InsertReceivedPart(const TReceivedPart& Part) override;
    int64_t InsertReceivedMessage(const std::vector<TReceivedPart>& Parts, bool Complete, int64_t NowMs) override;
    void JoinPart(int64_t RowId, int64_t MessageId) override;

    TSqliteDatabase Db;
};
