/*
 * Runs user-data headers through ConcatenationOf and compares the reference, count and sequence it
 * finds, or the absence of a result. Each table row is turned into octets, placed in a fresh
 * message together with its header kind, and read back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PduTestUtil.h"
#include "sms/Concatenation.h"
#include "sms/SmsMessage.h"

namespace {

struct TConcatenationCase {
    const char* name;
    TUdhKind kind;
    std::string udh; // length octet first
    std::optional<TConcatenation> expected;
};

// The elements are walked by their lengths. In the port case, element 05 with its 4 octets is
// passed over before 00 03 07 02 02 gives reference 7, part 2 of 2. A 16-bit reference has its
// high octet first: 01 2C is 300. A count or sequence of 0, or a sequence above the count, gives
// no result.
const TConcatenationCase Cases[] = {
    {"no header", TUdhKind::None, "", std::nullopt},
    {"8-bit reference", TUdhKind::Concatenation, "05 00 03 2A 03 02", TConcatenation{42, 3, 2}},
    {"16-bit reference", TUdhKind::Other, "06 08 04 01 2C 02 01", TConcatenation{300, 2, 1}},
    {"after a port element", TUdhKind::PortAddressing, "0B 05 04 0B 84 23 F0 00 03 07 02 02",
     TConcatenation{7, 2, 2}},
    {"a single part", TUdhKind::Concatenation, "05 00 03 FF 01 01", TConcatenation{255, 1, 1}},
    {"count 0", TUdhKind::Concatenation, "05 00 03 2A 00 00", std::nullopt},
    {"sequence 0", TUdhKind::Concatenation, "05 00 03 2A 02 00", std::nullopt},
    {"sequence past the count", TUdhKind::Concatenation, "05 00 03 2A 02 03", std::nullopt},
    {"element longer than the header", TUdhKind::Concatenation, "04 00 03 2A 02", std::nullopt},
    {"8-bit element of the wrong length", TUdhKind::Concatenation, "06 00 04 2A 02 01 00", std::nullopt},
    {"port addressing only", TUdhKind::PortAddressing, "06 05 04 0B 84 23 F0", std::nullopt},
    {"empty header", TUdhKind::Other, "00", std::nullopt},
};

TEST(Concatenation, ReadsTheElementWhereverItStands)
{
    for (const TConcatenationCase& c : Cases) {
        TSmsMessage message;
        message.UdhKind = c.kind;
        const std::vector<uint8_t> udh = Octets(c.udh);
        // The header goes to the start of the array with its length octet, which tells the reader
        // where the header ends.
        std::copy(udh.begin(), udh.end(), message.Udh.begin());
        const std::optional<TConcatenation> got = ConcatenationOf(message);
        // A mismatch must end the test here, since the lines below dereference both optionals.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->Reference, c.expected->Reference) << c.name;
            EXPECT_EQ(got->Count, c.expected->Count) << c.name;
            EXPECT_EQ(got->Sequence, c.expected->Sequence) << c.name;
        }
    }
}

} // namespace
