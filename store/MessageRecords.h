#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/MessageState.h"
#include "store/ReceivedRecords.h"

// The rows of the message store. Texts are UTF-8; times are milliseconds since the Unix
// epoch (UTC); a route is numbered 1 to 3, 0 for none yet.

// An outgoing message as it is accepted.
struct TNewMessage {
    std::string Number; // digits with an optional leading "+"
    std::string Text;
    int Priority = 0;   // higher goes first
    bool Report = false; // ask for a status report
    std::optional<int64_t> ValidUntilMs; // not sent after this moment
    std::string Token;     // the API token's name that submitted it; empty for other inputs
    std::string ClientRef; // the client's reference, unique per Token; empty for none
};

// What a submit made of one message: Existing when Token had already submitted its
// ClientRef, whose message (Id, as it stands now) is given instead of a new one.
struct TSubmitted {
    int64_t Id = 0;
    TMessageState State = TMessageState::Queued;
    bool Existing = false;
};

struct TStoredMessage {
    int64_t Id = 0;
    bool Outgoing = true;
    std::string Number; // outgoing: the destination; received: the sender
    std::string Text;
    TMessageState State = TMessageState::Queued;
    int Priority = 0;
    bool Report = false;
    int64_t CreatedMs = 0;
    int64_t UpdatedMs = 0;
    std::optional<int64_t> ValidUntilMs;
    int64_t NextAttemptMs = 0;
    int Attempts = 0;
    int Route = 0;
    int PartCount = 0;
    std::optional<int> Reference; // concatenation reference, once chosen
    bool Resumed = false;         // a part may have gone out twice after a crash
    std::string LastError;
    std::string ClientRef; // the API client's reference; empty for none
    std::optional<int64_t> CentreMs; // received: the centre's time stamp, when it read
    bool Complete = true; // received: every part came
};

// A status report a route's phone received, as the store keeps it.
struct TReportRecord {
    int64_t Id = 0; // 0 until it is stored
    int Route = 0;
    int Reference = 0;     // the message reference it names (0..255)
    std::string Recipient; // as the report gives it
    std::optional<int64_t> CentreMs;    // when the centre took the submit
    std::optional<int64_t> DischargeMs; // when the outcome came about
    int Status = 0;                     // TP-ST
    int64_t ReceivedMs = 0;
    int64_t MessageId = 0; // the part it reports on; 0 while it matches none
    int PartNo = 0;
};

struct TPartRecord {
    int64_t MessageId = 0;
    int PartNo = 1; // 1 to PartCount
    int PartCount = 1;
    std::optional<int> Reference;
    TPartState State = TPartState::Writing;
    int Route = 0;
    std::string PhoneReply; // the phone's reference or error text
    int64_t UpdatedMs = 0;
    std::optional<int> PhoneRef; // the message reference the phone gave it (0..255)
    // What its status reports said, and the report that said it; none before the first.
    // Read by the store; recording a part leaves them as they are.
    std::optional<TPartDelivery> Delivery;
    std::optional<TReportRecord> Report;
    // Its message asked for status reports: only then can a report match it. Set by whoever
    // records the part, so that recording one of a message that asked none looks for none.
    bool ReportsAsked = true;
};

// The error of an attempt its dispatcher never ended (the process died): it is the gateway's
// fault, not the message's, and does not count against the message's retries.
inline constexpr const char* InterruptedAttempt = "interrupted";

struct TAttemptRecord {
    int64_t MessageId = 0;
    int AttemptNo = 1;
    int Route = 0;
    int64_t StartedMs = 0;
    std::optional<int64_t> EndedMs;
    std::string Error; // empty when it worked or has not ended
};

// The attempt a claim of Leased started at StartedMs, when it is the message's first.
TAttemptRecord FirstAttempt(const TStoredMessage& Leased, int64_t StartedMs);

struct TMessageDetail {
    TStoredMessage Message;
    std::vector<TPartRecord> Parts;
    std::vector<TAttemptRecord> Attempts;
    std::vector<TReceivedPart> ReceivedParts; // received: the parts that came, in part order
};

// A message recorded with its outcome already known: a send made outside the queue (Sent
// or Failed, its parts all taking State's outcome) or a received message (Received).
struct TFinishedMessage {
    bool Outgoing = true;
    std::string Number; // outgoing: the destination; received: the sender
    std::string Text;
    TMessageState State = TMessageState::Sent;
    int Route = 0;
    int PartCount = 0;
    std::string PhoneReply; // outgoing: the phone's reply, the last error when it failed
    std::optional<int64_t> CentreMs; // received: the centre's time stamp, when it read
};

// Which messages a list shows, newest first.
struct TMessageFilter {
    std::optional<TMessageState> State;
    std::string Number; // exact; empty for every number
    int Limit = 50;
    std::optional<int64_t> BeforeId; // an older page: ids below this one
    std::optional<int64_t> AfterId;  // a newer page: the Limit ids nearest above this one
    std::optional<int64_t> SinceMs;  // created at or after this moment
    std::optional<bool> Outgoing;    // one direction only
};

// The queued outgoing messages a route's prefixes cover.
struct TQueueSummary {
    int64_t Count = 0;
    std::optional<int64_t> OldestCreatedMs; // none when Count is 0
};

// What a cancel found.
enum class TCancelOutcome {
    Cancelled,
    NotFound,
    NotQueued, // sending already, or past it
};
const char* CancelOutcomeName(TCancelOutcome Outcome);

// Messages counted by direction, route and state.
struct TMessageCount {
    bool Outgoing = true;
    int Route = 0;
    TMessageState State = TMessageState::Queued;
    int64_t Count = 0;
};

struct TStoreStatistics {
    std::vector<TMessageCount> Counts;
    std::optional<int64_t> OldestQueuedMs; // creation of the oldest queued message
};

// A dispatcher's claim: the most urgent queued message whose digits (the number without
// its "+") begin with one of Prefixes and whose next attempt has come, or a sending one
// whose lease ran out; it becomes sending, leased to Claimer until NowMs + LeaseMs.
struct TClaimRequest {
    std::string Claimer; // who holds the lease, unique per dispatcher
    int Route = 0;
    std::vector<std::string> Prefixes; // runs of digits
    int64_t NowMs = 0;
    int64_t LeaseMs = 0;
};

// How an attempt ended: Sent, Failed, or Queued again at RetryAtMs. LastPart, when given, is
// the record of the attempt's last part after the phone's answer, written in the same
// transaction: one commit fewer per attempt, and a crash before it leaves the part writing
// (its outcome unknown), as a crash before its own commit would.
struct TAttemptEnd {
    int64_t MessageId = 0;
    std::string Claimer;
    TMessageState State = TMessageState::Sent;
    int64_t NowMs = 0;
    int64_t RetryAtMs = 0;
    std::string Error;
    std::optional<TPartRecord> LastPart;
    int UnwrittenPart = 0; // recorded as writing with the claim, never handed to the phone: its record goes
};

// What recording one received part did, and the messages it recorded (the whole one, or the
// incomplete one it ended and then the whole one when it also completes).
struct TReceivedOutcome {
    TPartArrival Arrival = TPartArrival::Waiting;
    std::vector<int64_t> Messages;
};

// A message its parts' status reports settled: Delivered, or Undelivered for Reason (the
// words of the first permanently failed part's status, also its last error).
struct TSettledMessage {
    int64_t Id = 0;
    std::string Number;
    TMessageState State = TMessageState::Delivered;
    std::string Reason;
};

// What recording a status report did: Report as stored (its match, when it found a part),
// the part's delivery after it, and the message it settled.
struct TDeliveryChange {
    TReportRecord Report;
    std::string Number;   // the matched message's
    int PartCount = 0;    // the matched message's
    std::optional<TPartDelivery> Delivery; // none when it matched nothing
    bool Moved = false;   // the part took the report (a part's final delivery stays)
    std::optional<TSettledMessage> Settled;
};

// What recording a part did: false Held when its claimer had lost the lease; the status
// reports that had come before the part's reference and now matched it.
struct TPartRecorded {
    bool Held = false;
    std::vector<TDeliveryChange> Matched;
};

// What ending an attempt did: false Held when its claimer had lost the lease; the status
// reports its last part took; a message sent whose parts' reports had all come is settled at
// once.
struct TAttemptEnded {
    bool Held = false;
    std::vector<TDeliveryChange> Matched;
    std::optional<TSettledMessage> Settled;
};

// What EndAttemptAndClaim did: how the attempt ended, and the message claimed after it.
struct TEndAndClaim {
    TAttemptEnded Ended;
    std::optional<TMessageDetail> Next;
};
