#pragma once
#include <vector>

#include "store/EventRecords.h"
#include "store/MessageRecords.h"
#include "store/RouteBeat.h"
#include "store/SqlSession.h"

// The store's rows read from a statement's current row, by the column lists of
// store/StoreColumns.h; a name the store does not know throws EStoreError.

TMessageState StateColumn(const TSqlStatement& Row, int Column);
// MessageColumns from column First on.
TStoredMessage ReadMessageAt(const TSqlStatement& Row, int First);
// A row of MessageColumns.
TStoredMessage ReadMessage(const TSqlStatement& Row);
// ReceivedPartColumns from column First on.
TReceivedPart ReadReceivedPart(const TSqlStatement& Row, int First);
// ReportColumns from column First on.
TReportRecord ReadReport(const TSqlStatement& Row, int First);
// A row of EventColumns.
TEventRecord ReadEvent(const TSqlStatement& Row);
// A row of PartColumns (reports' columns after them, when the part has one).
TPartRecord ReadPart(const TSqlStatement& Row, int64_t MessageId);
TRouteBeat ReadRouteBeat(const TSqlStatement& Row);

// Every row of Query, read by Read.
template <typename TRead>
auto ReadAll(TSqlStatement& Query, TRead Read)
{
    std::vector<decltype(Read(Query))> rows;
    while (Query.Step())
        rows.push_back(Read(Query));
    return rows;
}
