#pragma once
#include <string>
#include <string_view>

// Sql with the store's parameters (?N, and ? for one more than the highest so far) written as
// PostgreSQL's $N; question marks inside quotes stay.
std::string PostgresPlaceholders(std::string_view Sql);
