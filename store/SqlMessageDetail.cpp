/*
 * Reads messages back: Load puts one together from its row, parts and attempts, while List gives
 * bare rows chosen by a filter. Load, LoadParts and LoadAttempts open no transaction of their own
 * and run inside the caller's, as in Find; EndIn and ClaimIn rely on this to see what they have
 * just written.
 */
#include "store/SqlMessageStore.h"

#include "store/MessageListing.h"
#include "store/SqlRows.h"
#include "store/StoreColumns.h"

std::vector<TPartRecord> TSqlMessageStore::LoadParts(int64_t Id)
{
    // LEFT JOIN, because a part that no status report has reached must still be listed.
    const auto rows = Query(std::string("SELECT ") + PartColumns + ", " + ReportColumns +
                            " FROM parts p LEFT JOIN reports r ON r.id = p.report_id WHERE p.message_id = ? "
                            "ORDER BY p.part_no");
    rows->Bind(1, Id);
    return ReadAll(*rows, [Id](const TSqlStatement& Row) { return ReadPart(Row, Id); });
}

std::vector<TAttemptRecord> TSqlMessageStore::LoadAttempts(int64_t Id)
{
    const auto rows = Query("SELECT attempt_no, route, started_ms, ended_ms, error FROM attempts "
                            "WHERE message_id = ? ORDER BY attempt_no");
    rows->Bind(1, Id);
    return ReadAll(*rows, [Id](const TSqlStatement& Row) {
        // The selected columns and the fields of TAttemptRecord are matched by position, so they
        // must change together.
        return TAttemptRecord{Id, static_cast<int>(Row.Integer(0)), static_cast<int>(Row.Integer(1)), Row.Integer(2),
                              Row.OptionalInteger(3), Row.Text(4)};
    });
}

std::optional<TMessageDetail> TSqlMessageStore::Load(int64_t Id)
{
    const auto row = Query(std::string("SELECT ") + MessageColumns + " FROM messages WHERE id = ?");
    if (!row->Bind(1, Id).Step())
        return std::nullopt;
    TMessageDetail detail{ReadMessage(*row), LoadParts(Id), LoadAttempts(Id), {}};
    // An outgoing message keeps ReceivedParts empty and is spared the query; a received one has
    // its parts ordered by number, then by id where a number occurs twice.
    if (!detail.Message.Outgoing) {
        const auto parts = Query(std::string("SELECT ") + ReceivedPartColumns +
                                 " FROM received_parts WHERE message_id = ? ORDER BY part_no, id");
        parts->Bind(1, Id);
        detail.ReceivedParts = ReadAll(*parts, [](const TSqlStatement& Row) { return ReadReceivedPart(Row, 0); });
    }
    return detail;
}

std::optional<TMessageDetail> TSqlMessageStore::Find(int64_t Id)
{
    std::optional<TMessageDetail> detail;
    Transact([&] {
        detail = Load(Id);
        return true;
    });
    return detail;
}

std::vector<TStoredMessage> TSqlMessageStore::List(const TMessageFilter& Filter)
{
    std::vector<TStoredMessage> messages;
    Transact([&] {
        const TBoundStatement listing = MessageListing(Filter);
        const auto rows = Query(listing.Sql);
        listing.BindTo(*rows);
        // Just the message rows: parts and attempts need Find.
        messages = ReadAll(*rows, ReadMessage);
        return true;
    });
    return messages;
}
