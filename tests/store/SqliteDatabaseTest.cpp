#include <gtest/gtest.h>

#include "store/sqlite/SqliteDatabase.h"
#include "tests/support/TempDir.h"

// Statements are kept for their next run: a kept one must start clean, and two runs of one
// text may be open at once (a query inside a loop over the same query).
TEST(SqliteDatabase, KeptStatementsStartCleanAndOneTextMayRunTwiceAtOnce)
{
    TTempDir dir;
    TSqliteDatabase db(dir.Path + "t.db");
    db.Execute("CREATE TABLE t (n INTEGER)");
    const char* insert = "INSERT INTO t (n) VALUES (?)";
    for (int64_t n : {1, 2, 3})
        TSqliteStatement(db, insert).Bind(1, n).Run();
    TSqliteStatement(db, insert).Run(); // no binding: NULL, not the last run's 3

    const char* select = "SELECT n FROM t ORDER BY rowid";
    std::vector<std::pair<std::optional<int64_t>, std::optional<int64_t>>> pairs;
    TSqliteStatement outer(db, select);
    while (outer.Step()) {
        TSqliteStatement inner(db, select);
        ASSERT_TRUE(inner.Step());
        pairs.emplace_back(outer.OptionalInteger(0), inner.OptionalInteger(0));
    }
    const std::vector<std::pair<std::optional<int64_t>, std::optional<int64_t>>> expected{
        {1, 1}, {2, 1}, {3, 1}, {std::nullopt, 1}};
    EXPECT_EQ(pairs, expected);
}
