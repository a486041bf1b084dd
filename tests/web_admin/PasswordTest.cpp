/*
 * Tests password hashing, password comparison and the Basic header check that builds on it. Hash
 * wraps HashPassword and marks the test failed if no hash comes back, while Sha512 makes a hash of
 * another scheme straight through crypt_rn. The tables then pair given and stored passwords, where
 * the stored one may be a hash or clear text.
 */
#include <gtest/gtest.h>

#include <crypt.h>

#include <optional>
#include <string>

#include "auth/Password.h"
#include "web/SetupPage.h"

namespace {

std::string Hash(const std::string& Password)
{
    // EXPECT is used because ASSERT returns without a value and so works only in void functions; a
    // failure goes on with an empty hash.
    const std::optional<std::string> hash = HashPassword(Password);
    EXPECT_TRUE(hash) << Password;
    return hash.value_or("");
}

// A SHA-512 hash as another tool makes it (crypt with a "$6$" setting).
std::string Sha512(const std::string& Password)
{
    // crypt_rn needs a zeroed work area before its first use. It returns null on failure, which
    // becomes an empty string below.
    crypt_data data{};
    const char* hash = crypt_rn(Password.c_str(), "$6$rounds=1000$abcdefgh", &data, sizeof data);
    return hash != nullptr ? hash : "";
}

std::string Basic(const std::string& Encoded) { return " Basic " + Encoded; }

} // namespace

TEST(Password, HashIsSaltedYescrypt)
{
    // The same password twice: different results prove the salt, and the search below proves that
    // the clear text is not part of the hash.
    const std::string first = Hash("secret");
    const std::string second = Hash("secret");
    EXPECT_TRUE(first.starts_with("$y$")) << first;
    EXPECT_NE(first, second) << "a fresh salt every time";
    EXPECT_EQ(first.find("secret"), std::string::npos);
    // The crypt functions take a C string, so "a", NUL, "b" would share its hash with "a".
    // HashPassword returns no value for it instead.
    EXPECT_FALSE(HashPassword(std::string("a\0b", 3))) << "crypt would hash only \"a\"";
}

TEST(Password, MatchesHashesAndClearTexts)
{
    const std::string secret = Hash("secret");
    const std::string empty = Hash("");
    // Bytes above 0x7F, written as escapes so that the encoding of the source file does not
    // matter.
    const std::string cyrillic = Hash("\xCF\xE0\xF0\xEE\xEB\xFC");
    struct TCase {
        const char* Name;
        // Holds a NUL in one row: "secret", NUL, "x" must not match the hash of "secret", as it
        // would if the comparison stopped at the NUL.
        std::string Given;
        // Whether this text is a hash decides the comparison. "qom" could serve crypt as a DES
        // salt and "abcdefghijklm" has the 13 characters of a DES hash, yet both are compared as
        // clear text, and so is the incomplete "$6$abc". The hash itself given as the password
        // must not match.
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

TEST(SetupCredentials, BasicHeaderAgainstTheAdministrator)
{
    // The same password is stored hashed in some rows and clear in others, and the header check
    // has to accept both forms.
    const std::string hashed = Hash("qom");
    struct TCase {
        const char* Name;
        // The raw header value with its blanks. The scheme word matches in any letter case, but a
        // blank or tab must part it from the token.
        std::string Header;
        std::string User;
        std::string Password;
        bool Matches;
    } cases[] = {
        {"default credentials in the clear", Basic("YWRtaW46cW9t"), "admin", "qom", true}, // admin:qom
        {"default credentials hashed", Basic("YWRtaW46cW9t"), "admin", hashed, true},
        {"no header", "", "admin", "qom", false},
        {"no header, empty credentials", "", "", "", false},
        {"password case differs", Basic("YWRtaW46UW9t"), "admin", "qom", false}, // admin:Qom
        {"user case differs", Basic("QWRtaW46cW9t"), "admin", "qom", false},     // Admin:qom
        {"another scheme", " Token YWRtaW46cW9t", "admin", "qom", false},
        {"a scheme word of the same length", " Xasic YWRtaW46cW9t", "admin", "qom", false},
        {"no blank after the colon", "Basic YWRtaW46cW9t", "admin", "qom", true},
        {"scheme in any case, tabs and blanks around", "\t bAsIc \t YWRtaW46cW9t \t", "admin", "qom", true},
        {"the scheme without a token", " Basic", "", "", false},
        {"the scheme glued to the token", " BasicYWRtaW46cW9t", "admin", "qom", false},
        {"password holds a colon", Basic("YWRtaW46cTpt"), "admin", "q:m", true}, // admin:q:m
        {"no colon: empty user, all password", Basic("cW9t"), "", "qom", true},  // qom
        {"no colon, user expected", Basic("cW9t"), "admin", "qom", false},
        {"base64 padding", Basic("YTpi"), "a", "b", true},                    // a:b
        {"base64 cut by padding", Basic("YTpiYw=="), "a", "bc", true},        // a:bc
        {"a bare word", " Ba", "", "", false},
        {"wrong password hashed", Basic("YWGipG93fN4mCA=="), "admin", hashed, false}, // admin:qom1
    };
    // Both the user and the password must match, and each with its letter case.
    for (const TCase& row : cases)
        EXPECT_EQ(SetupCredentialsMatch(row.Header, row.User, row.Password), row.Matches) << row.Name;
}
