#pragma once
#include <string>

// Makes Path a usable working directory, changing it in place:
//   "Log" on an existing or creatable directory becomes "Log/" (one level is created; a
//   missing parent makes creation fail);
//   an empty path, or one that is neither an existing nor a creatable directory, becomes
//   Fallback (the program directory), without a message;
//   then a write test: the file Path + "test" + TestId + ".tst" is created with one byte and
//   always deleted again. When it cannot be written, raises std::runtime_error with
//   "cannot read/write access to directory '" + Path + "',".
// TestId tells concurrent processes' test files apart: 8 upper-case hexadecimal digits.
void CheckDirectory(std::string& Path, const std::string& Fallback, const std::string& TestId);

// The TestId of this process: its id as 8 upper-case hexadecimal digits, 4660 -> "00001234".
std::string ProcessTestId();
