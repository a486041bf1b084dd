/*
 * Rewrites the ? and ?N parameters of an SQL text as PostgreSQL's $N in one pass, copying
 * everything else, quoted text included, unchanged.
 */
#include "store/postgres/PostgresPlaceholders.h"

#include <algorithm>
#include <cctype>

std::string PostgresPlaceholders(std::string_view Sql)
{
    std::string out;
    int highest = 0;
    char quote = 0;
    for (size_t i = 0; i < Sql.size(); ++i) {
        const char c = Sql[i];
        if (quote) {
            // A doubled quote, as in 'it''s ?', closes and reopens at once, so the ? after it
            // still counts as quoted.
            quote = c == quote ? 0 : quote;
            out += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        size_t end = i + 1;
        while (end < Sql.size() && std::isdigit(static_cast<unsigned char>(Sql[end])))
            ++end;
        // A bare ? gets one more than the highest number so far: "?3 ? ?1 ?" becomes "$3 $4 $1
        // $5".
        const int number = end > i + 1 ? std::stoi(std::string(Sql.substr(i + 1, end - i - 1))) : highest + 1;
        highest = std::max(highest, number);
        out += '$';
        out += std::to_string(number);
        // The loop's ++i then lands on the first character after the digits.
        i = end - 1;
    }
    return out;
}
