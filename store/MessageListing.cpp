#include "store/MessageListing.h"

#include <limits>

#include "store/StoreColumns.h"

namespace {

// "a = ?", or with Indexed false a test of a's value that no index of a serves.
std::string Equals(const char* Column, bool Indexed, bool Text)
{
    if (Indexed)
        return std::string(Column) + " = ?";
    return std::string(Column) + (Text ? " || ''" : " + 0") + " = ?";
}

} // namespace

void TBoundStatement::BindTo(TSqlStatement& Statement) const
{
    int index = 1;
    for (const auto& value : Values) {
        if (const int64_t* number = std::get_if<int64_t>(&value))
            Statement.Bind(index++, *number);
        else
            Statement.Bind(index++, std::get<std::string>(value));
    }
}

TBoundStatement MessageListing(const TMessageFilter& Filter)
{
    TBoundStatement listing;
    std::string conditions;
    bool indexed = false;
    const auto add = [&](std::string Condition, std::variant<int64_t, std::string> Value) {
        conditions += (conditions.empty() ? "" : " AND ") + Condition;
        listing.Values.push_back(std::move(Value));
    };
    const auto equal = [&](const char* Column, std::variant<int64_t, std::string> Value) {
        add(Equals(Column, !indexed, std::holds_alternative<std::string>(Value)), std::move(Value));
        indexed = true;
    };
    if (!Filter.Number.empty())
        equal("number", Filter.Number);
    if (Filter.State)
        equal("state", std::string(MessageStateName(*Filter.State)));
    if (Filter.Outgoing)
        equal("outgoing", int64_t{*Filter.Outgoing});
    if (Filter.SinceMs)
        add("created_ms >= ?", *Filter.SinceMs);
    // Every page is a range of ids, so that even the first goes by them, newest first.
    if (Filter.AfterId)
        add("id > ?", *Filter.AfterId);
    else
        add("id < ?", Filter.BeforeId.value_or(std::numeric_limits<int64_t>::max()));
    listing.Values.emplace_back(int64_t{Filter.Limit});
    // A newer page takes the ids nearest above its cursor, shown newest first like the rest.
    listing.Sql = std::string("SELECT * FROM (SELECT ") + MessageColumns + " FROM messages WHERE " + conditions +
                  " ORDER BY id " + (Filter.AfterId ? "" : "DESC") + " LIMIT ?) page ORDER BY id DESC";
    return listing;
}

TBoundStatement UnmatchedReportListing(const std::string& Digits, int Limit)
{
    TBoundStatement listing;
    listing.Sql = std::string("SELECT ") + ReportColumns + " FROM reports r WHERE r.message_id IS NULL AND " +
                  (Digits.empty() ? "" : "r.digits = ? AND ") + "r.id < ? ORDER BY r.id DESC LIMIT ?";
    if (!Digits.empty())
        listing.Values.emplace_back(Digits);
    listing.Values.emplace_back(std::numeric_limits<int64_t>::max());
    listing.Values.emplace_back(int64_t{Limit});
    return listing;
}
