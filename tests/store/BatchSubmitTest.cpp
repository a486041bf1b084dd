/*
 * Submits batches to each store backend the suite is set up for and reads every message of the
 * first one back by its returned id. The first batch has no client references; the second mixes
 * messages with and without one.
 */
#include <gtest/gtest.h>

#include "tests/store/StoreBackends.h"

namespace {

constexpr int64_t T0 = 1'700'000'000'000;

class BatchSubmit : public TStoreBackendTest {};
QARN_STORE_BACKENDS(BatchSubmit);

// A batch without client references takes the PostgreSQL store's one-statement path; each id
// must still name its own message, with every field, and a later batch with references the
// other path.
TEST_P(BatchSubmit, EachIdOfABatchNamesItsOwnMessage)
{
    std::vector<TNewMessage> batch;
    // The fields vary with different periods, so a value attached to the wrong message tends to
    // show. The quotes, Cyrillic letters and final backslash test how text is escaped and encoded.
    for (int k = 0; k < 300; ++k)
        batch.push_back({"+7902000" + std::to_string(1000 + k), "text \"" + std::to_string(k) + "\" ёж\\", k % 3,
                         k % 2 == 1, k % 5 ? std::optional<int64_t>(T0 + k) : std::nullopt, k % 4 ? "app" : "", ""});
    const std::vector<TSubmitted> made = Store->Submit(batch, T0);
    ASSERT_EQ(made.size(), batch.size());
    for (size_t k = 0; k < batch.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(made[k].Existing);
        const std::optional<TMessageDetail> found = Store->Find(made[k].Id);
        ASSERT_TRUE(found);
        const TStoredMessage& m = found->Message;
        EXPECT_EQ(std::tie(m.Number, m.Text, m.Priority, m.Report, m.ValidUntilMs, m.State, m.CreatedMs),
                  std::tie(batch[k].Number, batch[k].Text, batch[k].Priority, batch[k].Report, batch[k].ValidUntilMs,
                           made[k].State, T0));
    }
    EXPECT_LT(made.front().Id, made.back().Id);

    TNewMessage again = batch[1];
    again.ClientRef = "r1";
    // The reference r1 comes twice in one batch: the first use creates a message, and the third
    // item must return that same id as existing. The item between them has no reference and must
    // keep its own text.
    const std::vector<TSubmitted> referenced = Store->Submit({again, batch[0], again}, T0 + 1);
    ASSERT_EQ(referenced.size(), 3u);
    EXPECT_EQ(std::make_tuple(referenced[0].Existing, referenced[2].Existing, referenced[2].Id),
              std::make_tuple(false, true, referenced[0].Id));
    EXPECT_EQ(Store->Find(referenced[1].Id)->Message.Text, batch[0].Text);
}

} // namespace
