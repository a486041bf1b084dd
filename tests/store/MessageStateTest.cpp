#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "store/MessageState.h"

namespace {

using S = TMessageState;

const S All[] = {S::Queued, S::Sending, S::Sent, S::Delivered, S::Undelivered,
                 S::Failed, S::Cancelled, S::Expired, S::Received};

TEST(MessageState, OnlyTheDrawnTransitionsAreAllowed)
{
    const std::set<std::pair<S, S>> allowed{
        {S::Queued, S::Sending},  {S::Sending, S::Sent},     {S::Sent, S::Delivered},
        {S::Sent, S::Undelivered}, {S::Queued, S::Failed},   {S::Sending, S::Failed},
        {S::Queued, S::Cancelled}, {S::Queued, S::Expired},  {S::Sending, S::Queued},
    };
    for (const S from : All)
        for (const S to : All)
            EXPECT_EQ(MessageStateMayBecome(from, to), allowed.contains({from, to}))
                << MessageStateName(from) << " -> " << MessageStateName(to);
}

TEST(MessageState, NamesReadBack)
{
    std::set<std::string> names;
    for (const S state : All) {
        names.insert(MessageStateName(state));
        EXPECT_EQ(MessageStateFromName(MessageStateName(state)), state);
    }
    EXPECT_EQ(names.size(), std::size(All));
    EXPECT_FALSE(MessageStateFromName("Queued"));
    for (const TPartState part : {TPartState::Writing, TPartState::Submitted, TPartState::Refused})
        EXPECT_EQ(PartStateFromName(PartStateName(part)), part);
}

} // namespace
