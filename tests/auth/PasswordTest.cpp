/*
 * Checks how passwords are hashed and how a given password is compared with a stored one. The
 * stored text may be a yescrypt hash from HashPassword, a SHA-512 hash made directly with crypt,
 * or the password in the clear, and PasswordMatches has to tell from the text alone which it is.
 */
#include <gtest/gtest.h>

#include <crypt.h>

#include <optional>
#include <string>

#include "auth/Password.h"

namespace {

// A failed hash is reported here and becomes "", so the calling test goes on instead of reading an
// empty optional.
std::string Hash(const std::string& Password)
{
    const std::optional<std::string> hash = HashPassword(Password);
    EXPECT_TRUE(hash) << Password;
    return hash.value_or("");
}

// A SHA-512 hash as another tool makes it (crypt with a "$6$" setting).
std::string Sha512(const std::string& Password)
{
    // crypt_rn expects its work area zeroed before first use. The hash it returns lies inside this
    // local, so it must be copied into a string before the function ends.
    crypt_data data{};
    const char* hash = crypt_rn(Password.c_str(), "$6$rounds=1000$abcdefgh", &data, sizeof data);
    return hash != nullptr ? hash : "";
}

} // namespace

TEST(Password, HashIsSaltedYescrypt)
{
    const std::string first = Hash("secret");
    const std::string second = Hash("secret");
    EXPECT_TRUE(first.starts_with("$y$")) << first;
    EXPECT_NE(first, second) << "a fresh salt every time";
    EXPECT_EQ(first.find("secret"), std::string::npos);
    // The explicit length 3 keeps the NUL and the "b" in the string; without it the constructor
    // would stop at "a" and the case would test nothing.
    EXPECT_FALSE(HashPassword(std::string("a\0b", 3))) << "crypt would hash only \"a\"";
}

TEST(Password, MatchesHashesAndClearTexts)
{
    const std::string secret = Hash("secret");
    const std::string empty = Hash("");
    const std::string cyrillic = Hash("\xCF\xE0\xF0\xEE\xEB\xFC");
    // In the clear rows the stored text only resembles a hash: "qom" begins with two characters
    // valid as a DES salt, 13 letters is the length of a DES hash, and "$6$abc" has a prefix but
    // no digest. They must be compared as plain text.
    struct TCase {
        const char* Name;
        std::string Given;
        std::string Stored;
        bool Matches;
    } cases[] = {
        {"hash, right password", "secret", secret, true},
        {"hash, letter case differs", "Secret", secret, false},
        {"hash, trailing blank", "secret ", secret, false},
        {"hash, prefix of the password", "secre", secret, false},
        {"hash, NUL after the password", std::string("secret\0x", 8), secret, false},
        {"hash, empty given", "", secret, false},
        {"hash of the empty password", "", empty, true},
        {"hash of 8-bit bytes", "\xCF\xE0\xF0\xEE\xEB\xFC", cyrillic, true},
        {"given is the hash itself", secret, secret, false},
        {"SHA-512 hash made elsewhere", "secret", Sha512("secret"), true},
        {"SHA-512 hash, wrong password", "secreT", Sha512("secret"), false},
        {"default in the clear", "qom", "qom", true},
        {"clear, letter case differs", "QOM", "qom", false},
        {"clear, a DES salt is no hash", "x", "qom", false},
        {"clear text of DES hash length", "abcdefghijklm", "abcdefghijklm", true},
        {"clear text that looks like a setting", "$6$abc", "$6$abc", true},
        {"clear, other text of that shape", "$6$abd", "$6$abc", false},
        {"clear empty", "", "", true},
        {"clear empty, something given", "x", "", false},
    };
    for (const TCase& row : cases)
        EXPECT_EQ(PasswordMatches(row.Given, row.Stored), row.Matches) << row.Name;
}
