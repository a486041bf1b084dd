#include <gtest/gtest.h>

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
