#pragma once
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/EventRecords.h"
#include "store/MessageRecords.h"
#include "store/RouteBeat.h"

class TChangeSignal;

// The record to write with a claim, made from the claimed message.
using TClaimOpening = std::function<std::optional<TPartRecord>(const TMessageDetail& Claimed)>;

// A due event and what its webhook body tells: its message's row and, of a received message,
// its received parts (not the parts sent nor the attempts); none when the message is gone.
struct TDueEvent {
    TEventRecord Event;
    std::optional<TMessageDetail> Message;
};

// A store that cannot do what it was asked: what() names the store and the reason.
class EStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message store, whatever database holds it. Each call's changes are one atomic unit,
// committed with the calls that wait at the same time: when it returns the change is durable,
// when it throws EStoreError nothing of it was made (a commit that fails fails each of its
// calls). Calls may come from any thread and from several processes sharing one database.
class TMessageStore {
public:
    virtual ~TMessageStore() = default;

    // Where the store lives, for messages (a file path; never a password).
    virtual std::string Location() const = 0;

    // Accepts Messages, queued, all or none; what became of each, in the same order. A
    // message whose token already submitted its client reference (in an earlier call or
    // earlier in this one) queues nothing and gives the message it made then.
    virtual std::vector<TSubmitted> Submit(const std::vector<TNewMessage>& Messages, int64_t NowMs) = 0;
    // Submit's ids.
    std::vector<int64_t> Enqueue(const std::vector<TNewMessage>& Messages, int64_t NowMs);

    // Records a message whose outcome is known (see TFinishedMessage) at NowMs; its id.
    virtual int64_t Record(const TFinishedMessage& Message, int64_t NowMs) = 0;

    // See TClaimRequest. Starts an attempt on the claiming route. The message comes with
    // the parts already recorded: a claim after a crash finds them.
    virtual std::optional<TMessageDetail> Claim(const TClaimRequest& Request) = 0;
    // Records a part (again, as its state moves on) and the message's part count and
    // reference, unless Claimer no longer holds the message's lease. A part submitted with
    // its phone's reference takes the unmatched status reports that came for it during this
    // attempt (store/DeliveryRule).
    virtual TPartRecorded RecordPart(const TPartRecord& Part, const std::string& Claimer) = 0;
    // Marks a leased message as possibly sent twice.
    virtual bool MarkResumed(int64_t MessageId, const std::string& Claimer) = 0;
    // Ends the current attempt, with its last part's record when End has one, and releases
    // the lease; not Held, with nothing written, when Claimer no longer holds it or the state
    // may not follow (MessageStateMayBecome). The last part takes its early status reports as
    // RecordPart does, and a message sent whose parts' reports all came is settled in the
    // same transaction.
    virtual TAttemptEnded EndAttempt(const TAttemptEnd& End) = 0;
    // EndAttempt(End) and, once it ended the attempt, Claim(Next), in one transaction, with
    // the record Opening gives for the claimed message (its first part as writing; not added
    // to the claimed message's parts): a dispatcher that goes on to its next message commits
    // once between the last part of one and the first of the next.
    virtual TEndAndClaim EndAttemptAndClaim(const TAttemptEnd& End, const TClaimRequest& Next,
                                            const TClaimOpening& Opening) = 0;
    // Messages leased to Claimer go back to the queue, due at once, their attempt ended as
    // interrupted: a dispatcher starting under its name takes back what its previous life
    // held when it died. How many.
    virtual int ReleaseLeases(const std::string& Claimer, int64_t NowMs) = 0;
    // Queued messages whose validity has passed become expired; how many.
    virtual int ExpireOverdue(int64_t NowMs) = 0;

    // A queued outgoing message becomes cancelled.
    virtual TCancelOutcome Cancel(int64_t Id, int64_t NowMs) = 0;
    // The queued outgoing messages whose digits (the number without its "+") begin with one
    // of Prefixes (runs of digits): none for no prefix.
    virtual TQueueSummary QueuedFor(const std::vector<std::string>& Prefixes) = 0;

    // Records a received part; a part that makes its message whole joins the message's parts
    // into one received message (the rule of store/Reassembly). Part.ReceivedMs is now.
    virtual TReceivedOutcome RecordReceived(const TReceivedPart& Part) = 0;
    // Waiting parts whose message's first part came TimeoutMs or longer before NowMs become
    // incomplete received messages; their ids.
    virtual std::vector<int64_t> CloseOverdueParts(int64_t NowMs, int64_t TimeoutMs) = 0;

    // Stores Report (its Id and match ignored) and matches it to its part by the rule of
    // store/DeliveryRule, looking back WindowMs from Report.ReceivedMs; a report that
    // matches nothing is kept unmatched. The part's delivery and the message's state move in
    // the same transaction.
    virtual TDeliveryChange RecordReport(const TReportRecord& Report, int64_t WindowMs) = 0;
    // Unmatched status reports to Number (any when empty; compared as NumberDigits), newest
    // first, at most Limit.
    virtual std::vector<TReportRecord> UnmatchedReports(const std::string& Number, int Limit) = 0;

    // Every state a message takes and every received message leaves an event, written in the
    // change's own transaction. Undelivered events created after SinceMs whose next delivery
    // has come, oldest first, at most Limit, and of each message only its oldest undelivered
    // one, so one message's events go out in order.
    // Each with what its webhook body tells (see TDueEvent), all in one call.
    virtual std::vector<TDueEvent> DueDeliveries(int64_t NowMs, int64_t SinceMs, int Limit) = 0;
    // DueDeliveries' events.
    std::vector<TEventRecord> DueEvents(int64_t NowMs, int64_t SinceMs, int Limit);
    // Records how deliveries ended, all in one transaction.
    virtual void EndDeliveries(const std::vector<TDeliveryEnd>& Ends) = 0;
    // Events created after SinceMs neither delivered nor given up.
    virtual int64_t PendingEvents(int64_t SinceMs) = 0;
    // The oldest message.received event created after SinceMs whose receive command has not run.
    virtual std::optional<TEventRecord> NextCommandEvent(int64_t SinceMs) = 0;
    virtual void CommandRan(int64_t EventId) = 0;
    // When the next event DueEvents would give after SinceMs comes due (perhaps past), and when
    // the first received part waiting to be joined came: what the notifier waits for.
    virtual std::optional<int64_t> NextEventDueMs(int64_t SinceMs) = 0;
    virtual std::optional<int64_t> FirstWaitingPartMs() = 0;

    virtual std::optional<TMessageDetail> Find(int64_t Id) = 0;
    virtual std::vector<TStoredMessage> List(const TMessageFilter& Filter) = 0;

    virtual TStoreStatistics Statistics() = 0;

    // Writes Beats over the rows of the same instance and route: one heartbeat.
    virtual void WriteBeats(const std::vector<TRouteBeat>& Beats) = 0;
    // Every instance's routes at their last heartbeat, by instance and route.
    virtual std::vector<TRouteBeat> RouteBeats() = 0;
    // Takes the store's write lock and lets it go: throws EStoreError when the store could
    // not accept a message now.
    virtual void Probe() = 0;

    // Notified after every commit of this store that wrote a row (store/ChangeSignal), in the
    // committing thread (one of the calls it held); what another process commits it does not see.
    virtual TChangeSignal& Commits() = 0;
};
