#pragma once
#include <string>
#include <string_view>

// The program's 8-bit texts are Windows-1251. These conversions use the program's own table,
// independent of the locale. A wide character with no 8-bit form becomes "?".
std::u16string Cp1251ToWide(std::string_view Text);
std::string WideToCp1251(std::u16string_view Text);

// UTF-8 for the console, standard error, the window and the forms. Code points above U+FFFF
// are UTF-16 surrogate pairs; each maximal ill-formed part of UTF-8 input decodes as U+FFFD.
std::string Cp1251ToUtf8(std::string_view Text);
std::string Utf8ToCp1251(std::string_view Text);
std::string WideToUtf8(std::u16string_view Text);
std::u16string Utf8ToWide(std::string_view Text);
