/*
 * Throws a std::logic_error naming the call from every store method, so an unexpected call shows
 * up by its name. The overrides leave their parameters unnamed because they read nothing, and the
 * class holds no state. A fake derives from it and replaces the methods it wants to allow; the
 * rest keep throwing. The exception has to travel through the code under test, so a catch of
 * std::exception there would hide it from the test.
 */
#pragma once
// A message store whose every call fails the test that makes it: a fake store of a test
// overrides only the calls its code under test may make.
#include <stdexcept>
#include <string>

#include "store/MessageStore.h"

// Each method is marked override, so a signature changed in TMessageStore stops the build here
// instead of leaving a stale stub behind.
class TStoreStub : public TMessageStore {
public:
    std::string Location() const override { throw Unused("Location"); }
    std::vector<TSubmitted> Submit(const std::vector<TNewMessage>&, int64_t) override { throw Unused("Submit"); }
    int64_t Record(const TFinishedMessage&, int64_t) override { throw Unused("Record"); }
    std::optional<TMessageDetail> Claim(const TClaimRequest&) override { throw Unused("Claim"); }
    TPartRecorded RecordPart(const TPartRecord&, const std::string&) override { throw Unused("RecordPart"); }
    bool MarkResumed(int64_t, const std::string&) override { throw Unused("MarkResumed"); }
    TAttemptEnded EndAttempt(const TAttemptEnd&) override { throw Unused("EndAttempt"); }
    // Does not fall back on EndAttempt and Claim: a fake that overrides those two still throws
    // here until it overrides this one too.
    TEndAndClaim EndAttemptAndClaim(const TAttemptEnd&, const TClaimRequest&, const TClaimOpening&) override { throw Unused("EndAttemptAndClaim"); }
    int ReleaseLeases(const std::string&, int64_t) override { throw Unused("ReleaseLeases"); }
    int ExpireOverdue(int64_t) override { throw Unused("ExpireOverdue"); }
    TCancelOutcome Cancel(int64_t, int64_t) override { throw Unused("Cancel"); }
    TQueueSummary QueuedFor(const std::vector<std::string>&) override { throw Unused("QueuedFor"); }
    TReceivedOutcome RecordReceived(const TReceivedPart&) override { throw Unused("RecordReceived"); }
    std::vector<int64_t> CloseOverdueParts(int64_t, int64_t) override { throw Unused("CloseOverdueParts"); }
    TDeliveryChange RecordReport(const TReportRecord&, int64_t) override { throw Unused("RecordReport"); }
    std::vector<TReportRecord> UnmatchedReports(const std::string&, int) override { throw Unused("UnmatchedReports"); }
    std::vector<TDueEvent> DueDeliveries(int64_t, int64_t, int) override { throw Unused("DueDeliveries"); }
    void EndDeliveries(const std::vector<TDeliveryEnd>&) override { throw Unused("EndDeliveries"); }
    int64_t PendingEvents(int64_t) override { throw Unused("PendingEvents"); }
    std::optional<TEventRecord> NextCommandEvent(int64_t) override { throw Unused("NextCommandEvent"); }
    void CommandRan(int64_t) override { throw Unused("CommandRan"); }
    std::optional<int64_t> NextEventDueMs(int64_t) override { throw Unused("NextEventDueMs"); }
    std::optional<int64_t> FirstWaitingPartMs() override { throw Unused("FirstWaitingPartMs"); }
    std::optional<TMessageDetail> Find(int64_t) override { throw Unused("Find"); }
    std::vector<TStoredMessage> List(const TMessageFilter&) override { throw Unused("List"); }
    TStoreStatistics Statistics() override { throw Unused("Statistics"); }
    void WriteBeats(const std::vector<TRouteBeat>&) override { throw Unused("WriteBeats"); }
    std::vector<TRouteBeat> RouteBeats() override { throw Unused("RouteBeats"); }
    void Probe() override { throw Unused("Probe"); }
    // Throwing also spares the stub a TChangeSignal object to return a reference to.
    TChangeSignal& Commits() override { throw Unused("Commits"); }

private:
    // Returns the exception rather than throwing it, so the throw stands in each override and a
    // non-void one needs no return value.
    static std::logic_error Unused(const char* Call)
    {
        // Unused("Claim") reads "the store call Claim is not expected by this test".
        return std::logic_error(std::string("the store call ") + Call + " is not expected by this test");
    }
};
