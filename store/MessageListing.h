#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "store/MessageRecords.h"
#include "store/SqlSession.h"

// A statement of the store and the values of its parameters, in order.
struct TBoundStatement {
    std::string Sql;
    std::vector<std::variant<int64_t, std::string>> Values;

    void BindTo(TSqlStatement& Statement) const;
};

// The page of Filter (MessageColumns, newest first), made of the conditions Filter has only,
// so that each shape goes by an index in id order and stops at its page: the number's index
// when there is a number, else the state's, else the direction's, else the ids themselves; the
// other conditions only test the rows it gives (written so that no index is taken for them).
TBoundStatement MessageListing(const TMessageFilter& Filter);

// The unmatched status reports to Digits (any when empty), newest first, at most Limit.
TBoundStatement UnmatchedReportListing(const std::string& Digits, int Limit);
