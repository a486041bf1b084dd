#pragma once
#include <optional>

struct TSmsMessage;

// Where a received unit stands in a concatenated message, from its user-data header.
struct TConcatenation {
    int Reference = 0; // 0..255, or 0..65535 for a 16-bit reference
    int Count = 1;     // parts of the whole message, 1..255
    int Sequence = 1;  // this part, 1..Count
};

// The concatenation element of Message's header (IEI 00 or 08, wherever it stands among the
// elements); nothing without one, or when it is malformed (count 0, sequence 0 or above count):
// such a unit is a message of its own.
//   05 00 03 2A 03 02  -> reference 42, part 2 of 3
//   06 08 04 01 2C 02 01 -> reference 300, part 1 of 2
std::optional<TConcatenation> ConcatenationOf(const TSmsMessage& Message);
