#pragma once
#include <optional>
#include <string>
#include <string_view>

// The administrator password as qarn.cfg keeps it: a salted hash made with the system's
// crypt, "$y$j85$<salt>$<hash>" (yescrypt at a cost that checks in a few milliseconds).
// Files written before hashing, and the default "qom", hold the password in the clear;
// those keep working, compared as they stand.

// A new hash of Password with a fresh random salt; none when Password holds a NUL byte
// (crypt reads C strings, so "a\0b" would hash as "a") or no salt could be made.
std::optional<std::string> HashPassword(std::string_view Password);

// Whether Given is the password Stored holds. A hash ("$y$..." or "$6$..." whose crypt
// result has its own length) is checked by hashing Given with its salt; any other text is
// compared as it stands, so "qom" stays a password although crypt would take "qo" for the
// salt of an old DES hash. Both comparisons take constant time.
bool PasswordMatches(std::string_view Given, std::string_view Stored);

// Whether User and Password are the administrator's: User equal to AdminUser, Password the
// one AdminPassword holds. Both are checked every time, so the time does not tell whether
// the user was right.
bool AdminCredentialsMatch(std::string_view User, std::string_view Password, std::string_view AdminUser,
                           std::string_view AdminPassword);

// Equality whose running time depends only on the length of Given.
bool ConstantTimeEquals(std::string_view Given, std::string_view Secret);
