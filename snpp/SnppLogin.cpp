#include "snpp/SnppLogin.h"

bool SnppLoginMatches(std::string_view LoginText, std::string_view AdminUser, std::string_view AdminPassword)
{
    const size_t space = LoginText.find(' ');
    const std::string_view user = LoginText.substr(0, space);
    const std::string_view password =
        space == std::string_view::npos ? std::string_view() : LoginText.substr(space + 1);
    return AdminCredentialsMatch(user, password, AdminUser, AdminPassword);
}
