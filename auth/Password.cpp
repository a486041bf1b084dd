#include "auth/Password.h"

#include <crypt.h>

#include <memory>

namespace {

// yescrypt at cost 2: about 3.5 ms per check on a current machine (bench_password), while a
// guess costs an attacker the same.
constexpr const char* HashPrefix = "$y$";
constexpr unsigned long HashCost = 2;
// The other hash a check understands, as an administrator may store one made elsewhere.
constexpr const char* Sha512Prefix = "$6$";

// crypt's state, 32 KiB: one per call, so checks on several threads never share it.
std::unique_ptr<crypt_data> NewCryptData() { return std::make_unique<crypt_data>(); }

bool HasNul(std::string_view Text) { return Text.find('\0') != std::string_view::npos; }

// Given hashed with the salt of Setting, or none when crypt refuses the setting.
std::optional<std::string> Crypt(const std::string& Given, const std::string& Setting)
{
    const auto data = NewCryptData();
    const char* hashed = crypt_rn(Given.c_str(), Setting.c_str(), data.get(), sizeof(crypt_data));
    if (hashed == nullptr || hashed[0] == '*')
        return std::nullopt;
    return std::string(hashed);
}

} // namespace

std::optional<std::string> HashPassword(std::string_view Password)
{
    if (HasNul(Password))
        return std::nullopt;
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes given: crypt takes them from the system.
    if (crypt_gensalt_rn(HashPrefix, HashCost, nullptr, 0, setting, sizeof setting) == nullptr)
        return std::nullopt;
    return Crypt(std::string(Password), setting);
}

bool PasswordMatches(std::string_view Given, std::string_view Stored)
{
    if (!Stored.starts_with(HashPrefix) && !Stored.starts_with(Sha512Prefix))
        return ConstantTimeEquals(Given, Stored);
    const std::string stored(Stored);
    const std::optional<std::string> hashed = Crypt(std::string(Given), stored);
    if (!hashed || hashed->size() != Stored.size())
        return ConstantTimeEquals(Given, Stored); // a clear password that looks like a setting
    return !HasNul(Given) && ConstantTimeEquals(*hashed, Stored);
}

bool AdminCredentialsMatch(std::string_view User, std::string_view Password, std::string_view AdminUser,
                           std::string_view AdminPassword)
{
    const bool userMatches = ConstantTimeEquals(User, AdminUser);
    const bool passwordMatches = PasswordMatches(Password, AdminPassword);
    return userMatches && passwordMatches;
}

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
