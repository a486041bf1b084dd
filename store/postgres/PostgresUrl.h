#pragma once
#include <string>

// Whether a StoreUrl names a PostgreSQL database (postgresql:// or postgres://).
bool IsPostgresUrl(const std::string& Url);

// Url (of any scheme) with its password, in the user part or as a password parameter, shown as "***".
std::string MaskedUrl(const std::string& Url);

// The password Url carries in its user part or as a password parameter, still %-encoded;
// empty for none.
std::string UrlPassword(const std::string& Url);
