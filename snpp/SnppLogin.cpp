#include "snpp/SnppLogin.h"

bool ConstantTimeEquals(std::string_view Given, std::string_view Secret)
{
    // Walk all of Given against Secret repeated (or zeros for an empty Secret); fold the length
    // difference in, so no early exit reveals where or whether the texts part.
    unsigned difference = Given.size() == Secret.size() ? 0u : 1u;
    for (size_t i = 0; i < Given.size(); ++i) {
        const unsigned char secret = Secret.empty() ? 0 : static_cast<unsigned char>(Secret[i % Secret.size()]);
        difference |= static_cast<unsigned char>(Given[i]) ^ secret;
    }
    return difference == 0;
}

bool SnppLoginMatches(std::string_view LoginText, std::string_view AdminUser, std::string_view AdminPassword)
{
    const size_t space = LoginText.find(' ');
    const std::string_view user = LoginText.substr(0, space);
    const std::string_view password =
        space == std::string_view::npos ? std::string_view() : LoginText.substr(space + 1);
    // Both are compared every time, so the time does not tell whether the login ID was right.
    const bool userMatches = ConstantTimeEquals(user, AdminUser);
    const bool passwordMatches = ConstantTimeEquals(password, AdminPassword);
    return userMatches && passwordMatches;
}
