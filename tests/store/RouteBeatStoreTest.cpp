/*
 * Checks the rows in which instances publish the state of their routes. WriteBeats replaces a row
 * by instance and route, and RouteBeats returns the rows of both instances to either store opened
 * on the same data. Comparing whole rows through Fields catches a column that is lost or swapped.
 * The last test needs no store and checks when an instance counts as down.
 */
#include <gtest/gtest.h>

#include "tests/store/StoreBackends.h"

namespace {

constexpr int64_t T0 = 1'700'000'000'000;

TRouteBeat Beat(const std::string& Instance, int Route, TRouteBeatState State, int64_t Queued, int64_t BeatMs)
{
    return {Instance, Route, "COM" + std::to_string(Route), State, true, State != TRouteBeatState::Off,
            "SIEMENS S45", "250 01", "-83 dBm", "80 %", "7902,7910", Queued, "Ошибка «связи»", BeatMs, 1'000};
}

// Every field, for comparing whole rows.
auto Fields(const TRouteBeat& B)
{
    // The tuple holds references into B, so it must be compared while that beat still exists.
    return std::tie(B.Instance, B.Route, B.Device, B.State, B.Enabled, B.Connected, B.Phone, B.Operator, B.Signal,
                    B.Battery, B.Prefixes, B.Queued, B.LastError, B.BeatMs, B.BeatEveryMs);
}

class RouteBeatStore : public TStoreBackendTest {};
QARN_STORE_BACKENDS(RouteBeatStore);

TEST_P(RouteBeatStore, ABeatReplacesItsInstancesRowsAndEveryInstanceReadsAll)
{
    Store->WriteBeats({Beat("west", 1, TRouteBeatState::Connected, 4, T0), Beat("west", 2, TRouteBeatState::Off, 0, T0)});
    const std::unique_ptr<TMessageStore> other = Reopen();
    other->WriteBeats({Beat("east", 1, TRouteBeatState::Resting, 2, T0 + 5)});
    // Only route 1 is written again, so west's route 2 must keep its row of T0.
    Store->WriteBeats({Beat("west", 1, TRouteBeatState::Off, 7, T0 + 1'000)});

    // Rows are expected by instance, then route, not in the order written.
    const std::vector<TRouteBeat> wanted{Beat("east", 1, TRouteBeatState::Resting, 2, T0 + 5),
                                         Beat("west", 1, TRouteBeatState::Off, 7, T0 + 1'000),
                                         Beat("west", 2, TRouteBeatState::Off, 0, T0)};
    for (TMessageStore* reader : {Store.get(), other.get()}) {
        const std::vector<TRouteBeat> read = reader->RouteBeats();
        ASSERT_EQ(read.size(), wanted.size());
        for (size_t i = 0; i < wanted.size(); ++i)
            EXPECT_EQ(Fields(read[i]), Fields(wanted[i])) << "row " << i;
    }
}

} // namespace

TEST(RouteBeat, AnInstanceIsDownOnceItMissedThreeBeats)
{
    const TRouteBeat beat = Beat("west", 1, TRouteBeatState::Connected, 0, T0);
    // With a beat every 1000 ms, the limit itself still counts as up; one millisecond more is
    // down.
    EXPECT_FALSE(InstanceIsDown(beat, T0 + MissedBeatsForDown * beat.BeatEveryMs));
    EXPECT_TRUE(InstanceIsDown(beat, T0 + MissedBeatsForDown * beat.BeatEveryMs + 1));
}
