#pragma once

// The column lists both stores read their rows by, in the order their row readers expect.

inline constexpr const char* MessageColumns =
    "id, outgoing, number, text, state, priority, report, created_ms, updated_ms, valid_until_ms, "
    "next_attempt_ms, attempts, route, part_count, reference, resumed, last_error, centre_ms, coalesce(client_ref, ''), "
    "complete";

inline constexpr const char* ReceivedPartColumns =
    "sender, reference, part_count, part_no, text, route, centre_ms, received_ms";

// Of a report read as r.
inline constexpr const char* ReportColumns = "r.id, r.route, r.reference, r.recipient, r.centre_ms, r.discharge_ms, r.status, "
                                             "r.received_ms, coalesce(r.message_id, 0), coalesce(r.part_no, 0)";

inline constexpr const char* EventColumns = "id, delivery, kind, message_id, state, previous, route, error, created_ms, attempts";

// Of a part read as p, before the ReportColumns of its report.
inline constexpr const char* PartColumns = "p.part_no, p.part_count, p.reference, p.state, p.route, p.phone_reply, "
                                           "p.updated_ms, p.phone_ref, coalesce(p.delivery, '')";
