/*
 * Pairs delivery reports with the sent parts they speak of, whichever is stored first.
 * RecordReport inserts the report and looks for its part; if there is none, the row stays
 * unmatched until MatchEarlyReports finds it for a part recorded later. Both ways end in
 * ApplyReport, which links the report, updates the part's delivery and, once the message is
 * settled, its state. These writes share the caller's transaction, so a report and its effects are
 * kept or undone together.
 */
#include "store/SqlMessageStore.h"

#include "store/DeliveryRule.h"
#include "store/MessageListing.h"
#include "store/SqlRows.h"
#include "store/StoreColumns.h"

// The unmatched reports on Part's route for its phone reference and its message's number
// that came since its attempt started, oldest first, matched to it.
std::vector<TDeliveryChange> TSqlMessageStore::MatchEarlyReports(const TPartRecord& Part)
{
    // Must come before the query, which dereferences PhoneRef: a part let through here has to
    // carry one.
    if (!TakesEarlyReports(Part))
        return {};
    const auto rows = Query(std::string("SELECT ") + ReportColumns +
                            " FROM reports r JOIN messages m ON m.id = ?1 JOIN attempts a ON a.message_id = m.id "
                            "AND a.attempt_no = m.attempts WHERE r.message_id IS NULL AND r.route = ?2 AND "
                            "r.reference = ?3 AND r.digits = m.digits AND m.report = 1 AND "
                            "r.received_ms >= a.started_ms ORDER BY r.id" +
                            Session->Dialect().LockRowsOfR);
    rows->Bind(1, Part.MessageId).Bind(2, int64_t{Part.Route}).Bind(3, int64_t{*Part.PhoneRef});
    // Reads every row before ApplyReport starts updating the same table.
    std::vector<TReportRecord> reports = ReadAll(*rows, [](const TSqlStatement& Row) { return ReadReport(Row, 0); });
    std::vector<TDeliveryChange> matched;
    for (const TReportRecord& report : MatchedTo(std::move(reports), Part))
        matched.push_back(ApplyReport(report, Part.UpdatedMs));
    return matched;
}

// Report, matched to its part, written with what it does (ReportOnPart); the message's row is
// locked first, so reports on its other parts and the end of its attempt take their turns.
TDeliveryChange TSqlMessageStore::ApplyReport(const TReportRecord& Report, int64_t NowMs)
{
    Session->LockRow("messages", Report.MessageId);
    Query("UPDATE reports SET message_id = ?, part_no = ? WHERE id = ?")
        ->Bind(1, Report.MessageId)
        .Bind(2, int64_t{Report.PartNo})
        .Bind(3, Report.Id)
        .Run();
    // Loaded only once the lock is held, so ReportOnPart judges the state left by whoever held the
    // row before.
    std::optional<TMessageDetail> detail = Load(Report.MessageId);
    if (!detail)
        throw EStoreError("Message store " + Session->Location() + ": the message of a matched report vanished");
    const TDeliveryChange change = ReportOnPart(*detail, Report);
    // A report that moves nothing stays linked to its part but leaves the part's delivery and
    // report_id alone. Moved implies that Delivery is set.
    if (change.Moved)
        Query("UPDATE parts SET delivery = ?, report_id = ? WHERE message_id = ? AND part_no = ?")
            ->Bind(1, std::string(PartDeliveryName(*change.Delivery)))
            .Bind(2, Report.Id)
            .Bind(3, Report.MessageId)
            .Bind(4, int64_t{Report.PartNo})
            .Run();
    if (change.Settled)
        WriteSettled(*change.Settled, NowMs);
    return change;
}

void TSqlMessageStore::WriteSettled(const TSettledMessage& Settled, int64_t NowMs)
{
    const bool undelivered = Settled.State == TMessageState::Undelivered;
    // The reason replaces last_error only for an undelivered message; with any other state ?2 is 0
    // and the earlier error text stays.
    Query("UPDATE messages SET state = ?1, last_error = CASE WHEN ?2 = 1 THEN ?3 ELSE last_error END, "
          "updated_ms = ?4 WHERE id = ?5")
        ->Bind(1, std::string(MessageStateName(Settled.State)))
        .Bind(2, int64_t{undelivered})
        .Bind(3, Settled.Reason)
        .Bind(4, NowMs)
        .Bind(5, Settled.Id)
        .Run();
}

TDeliveryChange TSqlMessageStore::RecordReport(const TReportRecord& Report, int64_t WindowMs)
{
    TDeliveryChange change;
    Transact([&] {
        const auto insert = Query("INSERT INTO reports (route, reference, recipient, digits, centre_ms, discharge_ms, "
                                  "status, received_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
        insert->Bind(1, int64_t{Report.Route}).Bind(2, int64_t{Report.Reference}).Bind(3, Report.Recipient);
        insert->Bind(4, NumberDigits(Report.Recipient)).Bind(5, Report.CentreMs).Bind(6, Report.DischargeMs);
        insert->Bind(7, int64_t{Report.Status}).Bind(8, Report.ReceivedMs).Step();
        TReportRecord stored = Report;
        stored.Id = insert->Integer(0);
        insert->Run();
        // Drops any match the caller filled in, so an unmatched report comes back with zeros.
        stored.MessageId = 0;
        stored.PartNo = 0;
        // The newest fitting part wins, as several may share a route, phone reference and number.
        // With a report received at 10000 and a window of 4000, parts updated at 7000 and 9000
        // both qualify, one at 5999 does not, and the part of 9000 is taken.
        const auto part = Query("SELECT p.message_id, p.part_no FROM parts p JOIN messages m ON m.id = p.message_id "
                                "WHERE p.route = ? AND p.phone_ref = ? AND p.reports_asked = 1 AND "
                                "p.state = 'submitted' AND p.updated_ms >= ? AND m.outgoing = 1 AND m.report = 1 AND "
                                "m.digits = ? ORDER BY p.updated_ms DESC, p.message_id DESC, p.part_no DESC LIMIT 1");
        part->Bind(1, int64_t{Report.Route}).Bind(2, int64_t{Report.Reference}).Bind(3, Report.ReceivedMs - WindowMs);
        part->Bind(4, NumberDigits(Report.Recipient));
        // The answer when no part fits: the stored report with nothing moved or settled.
        // ApplyReport's result replaces it on a match.
        change = {stored, {}, 0, std::nullopt, false, std::nullopt};
        if (part->Step()) {
            stored.MessageId = part->Integer(0);
            stored.PartNo = static_cast<int>(part->Integer(1));
            part->Run();
            change = ApplyReport(stored, Report.ReceivedMs);
        }
        return true;
    });
    return change;
}

std::vector<TReportRecord> TSqlMessageStore::UnmatchedReports(const std::string& Number, int Limit)
{
    std::vector<TReportRecord> reports;
    Transact([&] {
        // Number is reduced to digits just as Recipient was when the report was stored, so both
        // sides compare in one form.
        const TBoundStatement listing = UnmatchedReportListing(NumberDigits(Number), Limit);
        const auto rows = Query(listing.Sql);
        listing.BindTo(*rows);
        reports = ReadAll(*rows, [](const TSqlStatement& Row) { return ReadReport(Row, 0); });
        return true;
    });
    return reports;
}
