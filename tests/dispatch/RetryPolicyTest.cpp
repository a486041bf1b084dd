/*
 * Covers the decision taken after a send attempt: whether the message is sent, failed or queued
 * again, and when it is next due. It also covers how many recorded attempts count towards the
 * retry limit.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "dispatch/RetryPolicy.h"

namespace {

TEST(RetryPolicy, BacksOffDoublingUntilTheRetriesAreUsedUp)
{
    TDispatchSettings settings;
    settings.SendRetries = 3;
    settings.RetryDelayMs = 1000;
    struct TCase {
        TSubmitVerdict Verdict;
        int Attempts;
        TMessageState State;
        int64_t RetryAtMs;
    };
    // The attempts end at 10'000, so with a 1000 ms delay the retries are due at +1000, +2000 and
    // +4000. The first attempt is not a retry, hence three retries allow four attempts and the
    // fourth failure is final. A final state has retry time 0.
    const std::vector<TCase> cases = {
        {TSubmitVerdict::Submitted, 1, TMessageState::Sent, 0},
        {TSubmitVerdict::RefusedPermanent, 1, TMessageState::Failed, 0},
        {TSubmitVerdict::LinkFailed, 1, TMessageState::Queued, 11'000},
        {TSubmitVerdict::RefusedTemporary, 2, TMessageState::Queued, 12'000},
        {TSubmitVerdict::LinkFailed, 3, TMessageState::Queued, 14'000},
        {TSubmitVerdict::LinkFailed, 4, TMessageState::Failed, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(SubmitVerdictName(c.Verdict)) + " attempt " + std::to_string(c.Attempts));
        const TAttemptDecision decision = DecideAfterAttempt(c.Verdict, c.Attempts, 10'000, settings);
        EXPECT_EQ(MessageStateName(decision.State), std::string(MessageStateName(c.State)));
        EXPECT_EQ(decision.RetryAtMs, c.RetryAtMs);
    }
    EXPECT_TRUE(CountsAgainstRoute(TSubmitVerdict::RefusedTemporary));
    EXPECT_FALSE(CountsAgainstRoute(TSubmitVerdict::RefusedPermanent));
}

} // namespace

TEST(RetryPolicy, AttemptsTheGatewayDiedInDoNotCount)
{
    const auto attempt = [](int No, std::optional<int64_t> Ended, const char* Error) {
        return TAttemptRecord{7, No, 1, 1000 * No, Ended, Error};
    };
    TMessageDetail claimed;
    claimed.Message.Attempts = 5; // the fifth is under way
    // Attempt 2 is marked as interrupted, and attempt 3 has no end although later ones exist.
    // Attempt 5 has no end either, but its number equals Message.Attempts, so it is the current
    // one and counts.
    claimed.Attempts = {attempt(1, 1100, "no answer from the phone"), attempt(2, 2100, InterruptedAttempt),
                        attempt(3, std::nullopt, ""), attempt(4, 4100, "+CMS ERROR: 38"), attempt(5, std::nullopt, "")};
    EXPECT_EQ(CountedAttempts(claimed), 3) << "the first, the fourth and the one under way";
    claimed.Attempts.resize(1);
    claimed.Message.Attempts = 1;
    claimed.Attempts[0] = attempt(1, std::nullopt, "");
    EXPECT_EQ(CountedAttempts(claimed), 1);
}
