/*
 * Queues a batch of new outgoing messages in one transaction, drawing the ids with one statement
 * and inserting all rows with another. MessageRows writes the placeholders and SubmitNew adds the
 * parameters, so their order must agree: the moment first, then eight values per message.
 */
#include "store/postgres/PostgresMessageStore.h"

#include <algorithm>
#include <cstdio>

namespace {

// Must match both the p(k) used in a row and the values SubmitNew adds per message, or the numbers
// shift from the second message on.
constexpr int ParamsPerMessage = 8;

std::string DigitsOf(const std::string& Number) { return Number.starts_with('+') ? Number.substr(1) : Number; }

// "($2::bigint, ..., $9::text), ($10::bigint, ...)" for Count messages; $1 is the moment.
std::string MessageRows(size_t Count)
{
    std::string rows;
    for (size_t m = 0; m < Count; ++m) {
        // Message m starts at 2 + 8m, as $1 is taken: the last value of the second message, m = 1
        // and k = 7, is $17.
        const auto p = [m](int k) {
            char name[24];
            std::snprintf(name, sizeof name, "$%zu", 2 + m * ParamsPerMessage + static_cast<size_t>(k));
            return std::string(name);
        };
        if (m)
            rows += ", ";
        rows += "(";
        rows += p(0) + "::bigint, 1, " + p(1) + "::text, " + p(2) + "::text, " + p(3) + "::text, 'queued', ";
        rows += p(4) + "::int, " + p(5) + "::int, $1::bigint, $1::bigint, " + p(6) + "::bigint, $1::bigint, ";
        rows += "NULLIF(" + p(7) + "::text, ''))";
    }
    return rows;
}

} // namespace

bool TPostgresMessageStore::HasClientRef(const std::vector<TNewMessage>& Messages)
{
    return std::any_of(Messages.begin(), Messages.end(), [](const TNewMessage& M) { return !M.ClientRef.empty(); });
}

// Messages without client references need no look-up of earlier ones: their ids are drawn
// first and the rows go in one statement, a round trip per batch rather than per message.
std::vector<TSubmitted> TPostgresMessageStore::SubmitNew(const std::vector<TNewMessage>& Messages, int64_t NowMs)
{
    // Locked before the transaction begins, so that on an exception the rollback runs while the
    // connection is still held.
    std::lock_guard hold(Lock);
    TPgTransaction transaction(Db);
    const TPgResult drawn = Db.Exec("SELECT nextval(pg_get_serial_sequence('messages', 'id')) "
                                    "FROM generate_series(1, $1::int)",
                                    TPgParams().Add(static_cast<int64_t>(Messages.size())));
    std::vector<int64_t> ids;
    for (int row = 0; row < drawn.Rows(); ++row)
        ids.push_back(drawn.Integer(row, 0));
    // Ascending ids follow the order of Messages: ids[m] goes to Messages[m], and the result keeps
    // that order. Ids drawn for a batch that rolls back stay unused, since sequences do not roll
    // back.
    std::sort(ids.begin(), ids.end());
    TPgParams params;
    params.Add(NowMs);
    for (size_t m = 0; m < Messages.size(); ++m) {
        const TNewMessage& message = Messages[m];
        params.Add(ids[m]).Add(message.Number).Add(DigitsOf(message.Number)).Add(message.Text);
        params.Add(int64_t{message.Priority}).Add(int64_t{message.Report}).Add(message.ValidUntilMs).Add(message.Token);
    }
    Db.Exec("INSERT INTO messages (id, outgoing, number, digits, text, state, priority, report, created_ms, "
            "updated_ms, valid_until_ms, next_attempt_ms, token_name) VALUES " +
                MessageRows(Messages.size()),
            params);
    // Comes before Commit, so an exception here takes the rows back too.
    AnnounceQueued();
    transaction.Commit();
    std::vector<TSubmitted> submitted;
    for (const int64_t id : ids)
        submitted.push_back({id, TMessageState::Queued, false});
    return submitted;
}
