/*
 * Decodes received-message units, as octets and as hex text, and compares the resulting record
 * with a shared table. The same units are then cut short and altered octet by octet to test
 * refusal and bounds. ExpectParsed does the comparison for the tests that expect success. Several
 * tests build on the first table entry alone and depend on its layout, so it should stay first and
 * keep its 8-octet centre field.
 */
#include <gtest/gtest.h>

#include "PduTestUtil.h"
#include "sms/SmsPdu.h"

namespace {

// Digits are stored with their halves swapped: 21 43 reads 1234, and an F fills an odd count. The
// sender's length counts digits, so 07 takes four octets, 97 00 21 F3, for 7900123; type 91 adds
// the plus. The zone counts quarter hours: 21 is 12 quarters, or +3, and 29 is the same with the
// sign bit set, or -3.
struct TDeliverCase {
    const char* name;
    std::string octets;
    std::string centre;
    std::string sender;
    TSmsCoding coding;
    std::string time;
    std::string zone;
    TUdhKind udhKind;
    std::string udh; // header octets, length octet first
    // In a 7-bit unit with a header the length counts septets, header included. The concatenated
    // case has 0A: its 6 header octets fill 7 septets with one padding bit, which leaves 3 for
    // "abc".
    std::u16string text;
};

// Units as a phone lists them; the first three as an independent encoder writes them.
const TDeliverCase DeliverCases[] = {
    {"7-bit, international centre and sender",
     "07 91 21 43 65 87 09 F1 00 07 91 97 00 21 F3 00 00 30 30 21 41 50 90 00 0B E8 32 9B FD 06 DD DF 72 36 19",
     "+12345678901", "+7900123", TSmsCoding::Default7Bit, "12.03.2003 14:05:09", "0", TUdhKind::None, "",
     u"hello world"},
    {"UCS2 part of a concatenated text",
     "07 91 21 43 65 87 09 F1 40 07 91 97 00 21 F3 00 08 30 30 21 41 50 90 00 12 05 00 03 2A 02 02"
     " 04 1F 04 40 04 38 04 32 04 35 04 42",
     "+12345678901", "+7900123", TSmsCoding::Ucs2, "12.03.2003 14:05:09", "0", TUdhKind::Concatenation,
     "05 00 03 2A 02 02", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
    {"8-bit class 1 after a port header",
     "07 91 21 43 65 87 09 F1 40 07 91 97 00 21 F3 00 F5 30 30 21 41 50 90 00 0A 06 05 04 0B 84 23 F0 01 02 FF",
     "+12345678901", "+7900123", TSmsCoding::Data8Bit, "12.03.2003 14:05:09", "0", TUdhKind::PortAddressing,
     "06 05 04 0B 84 23 F0", u"\x01\x02\xFF"},
    {"7-bit part after a concatenation header, empty centre, zone +3",
     "00 40 04 81 21 43 00 00 30 30 21 41 50 90 21 0A 05 00 03 2A 02 01 C2 E2 31", "", "1234",
     TSmsCoding::Default7Bit, "12.03.2003 14:05:09", "3", TUdhKind::Concatenation, "05 00 03 2A 02 01", u"abc"},
    {"DCS 04 reads as 7-bit, default-alphabet bytes in the code page",
     "07 91 21 43 65 87 09 F1 00 07 91 97 00 21 F3 00 04 30 30 21 41 50 90 00 03 01 02 FF", "+12345678901",
     "+7900123", TSmsCoding::Default7Bit, "12.03.2003 14:05:09", "0", TUdhKind::None, "", u"\u0408\u0438\u0446"},
    {"other header, national sender, zone -3",
     "01 00 44 05 81 21 43 F5 00 F4 30 30 21 41 50 90 29 09 06 08 04 12 34 02 01 41 42", "", "12345",
     TSmsCoding::Data8Bit, "12.03.2003 14:05:09", "-3", TUdhKind::Other, "06 08 04 12 34 02 01", u"AB"},
    {"7-bit at 160 septets",
     "00 04 00 81 00 00 30 30 21 41 50 90 00 A0" + [] {
         // The length octet A0 counts 160 septets, which pack into 140 octets, the most one
         // message carries.
         std::string ud;
         for (uint8_t o : Pack7Bit(std::string(160, 'z'), 0))
             ud += ' ' + OctetsToHex(std::vector<uint8_t>{o});
         return ud;
     }(),
     "", "", TSmsCoding::Default7Bit, "12.03.2003 14:05:09", "0", TUdhKind::None, "", std::u16string(160, u'z')},
    {"header longer than the user-data length: empty text",
     "00 40 00 81 00 F4 30 30 21 41 50 90 00 02 05 00 03 2A 02 01", "", "", TSmsCoding::Data8Bit,
     "12.03.2003 14:05:09", "0", TUdhKind::Concatenation, "05 00 03 2A 02 01", u""},
};

void ExpectParsed(const TDeliverCase& c, const TSmsMessage& m)
{
    EXPECT_EQ(m.SmscNumber, c.centre) << c.name;
    EXPECT_EQ(m.Sender, c.sender) << c.name;
    EXPECT_EQ(m.Coding, c.coding) << c.name;
    EXPECT_EQ(m.Time, c.time) << c.name;
    EXPECT_EQ(m.TimeZone, c.zone) << c.name;
    EXPECT_EQ(m.UdhKind, c.udhKind) << c.name << ": " << UdhKindName(m.UdhKind);
    EXPECT_EQ(m.Text, c.text) << c.name;
    // Without a header the array is not compared, so its content is left open in that case.
    if (c.udhKind != TUdhKind::None) {
        // All 256 octets are compared, with zeros expected past the header. Together with the EE
        // fill in ParsesUnits this proves that the parser clears the rest of the array.
        std::array<uint8_t, 256> udh{};
        const std::vector<uint8_t> header = Octets(c.udh);
        std::copy(header.begin(), header.end(), udh.begin());
        EXPECT_EQ(m.Udh, udh) << c.name;
    }
}

} // namespace

TEST(DeliverPdu, ParsesUnits)
{
    for (const TDeliverCase& c : DeliverCases) {
        TSmsMessage m;
        m.Udh.fill(0xEE); // a longer header left from an earlier message must not show through
        ASSERT_TRUE(ParseDeliverPdu(Octets(c.octets), m)) << c.name;
        ExpectParsed(c, m);
    }
}

TEST(DeliverPdu, HexTextOfEitherCase)
{
    for (const TDeliverCase& c : DeliverCases) {
        std::string hex = OctetsToHex(Octets(c.octets));
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF.
        for (char& ch : hex)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        TSmsMessage m;
        ASSERT_TRUE(DecodeHexPdu(hex, m)) << c.name;
        ExpectParsed(c, m);
    }
}

TEST(DeliverPdu, LeavesOtherFieldsAlone)
{
    // Each field gets a recognisable value first, so that a parser resetting the record as a whole
    // would be caught. A caller may therefore fill these fields before parsing, and must clear
    // them itself when it reuses a record.
    TSmsMessage m;
    m.Kind = TSmsKind::StatusReport;
    m.Unread = 1;
    m.DischargeTime = "01.01.2001 00:00:00";
    m.DischargeTimeZone = "1";
    m.Validity = 1440;
    m.ResultText = "17";
    m.DataLength = 9;
    m.Location = 4;
    m.MessageClass = 2;
    m.Destination = "+1";
    ASSERT_TRUE(ParseDeliverPdu(Octets(DeliverCases[0].octets), m));
    EXPECT_EQ(m.Kind, TSmsKind::StatusReport);
    EXPECT_EQ(m.Unread, 1);
    EXPECT_EQ(m.DischargeTime, "01.01.2001 00:00:00");
    EXPECT_EQ(m.DischargeTimeZone, "1");
    EXPECT_EQ(m.Validity, 1440);
    EXPECT_EQ(m.ResultText, "17");
    EXPECT_EQ(m.DataLength, 9);
    EXPECT_EQ(m.Location, 4);
    EXPECT_EQ(m.MessageClass, 2);
    EXPECT_EQ(m.Destination, "+1");
}

// A stored submit or status report in the list is read as if it were delivered.
TEST(DeliverPdu, MessageTypeIsNotChecked)
{
    for (uint8_t type : {0x01, 0x02, 0x03}) {
        std::vector<uint8_t> octets = Octets(DeliverCases[0].octets);
        // The centre field is the length octet 07 and the 7 octets it counts, at indexes 0 to 7.
        // The octet at 8 is 00 in this unit, so the OR sets just the two message type bits.
        octets[8] |= type; // first octet after the 8-octet centre field
        TSmsMessage m;
        ASSERT_TRUE(ParseDeliverPdu(octets, m)) << "type " << int(type);
        ExpectParsed(DeliverCases[0], m);
    }
}

// Every unit cut short anywhere claims more than it holds: refused, the record unchanged.
TEST(DeliverPdu, EveryTruncationIsRefused)
{
    for (const TDeliverCase& c : DeliverCases) {
        const std::vector<uint8_t> whole = Octets(c.octets);
        // Size 0 covers empty input, and the whole unit is left out because it parses. In the last
        // table entry the user-data length is only 2, but its header claims 6 octets, so cutting
        // into that header must be refused as well.
        for (size_t size = 0; size < whole.size(); ++size) {
            TSmsMessage m;
            // These marks show that nothing is stored before the whole unit has been checked; a
            // parser filling fields as it goes would replace the sender before it noticed the
            // missing text.
            m.Sender = "before";
            m.Text = u"before";
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
            EXPECT_FALSE(ParseDeliverPdu(cut, m)) << c.name << " cut to " << size;
            EXPECT_EQ(m.Sender, "before") << c.name << " cut to " << size;
            EXPECT_EQ(m.Text, u"before") << c.name << " cut to " << size;
        }
    }
}

// Each octet of each captured unit set to every value: a value or a refusal, never a read past
// the data (the sanitizer builds check that), and a text no longer than one unit can carry.
TEST(DeliverPdu, OneOctetMutations)
{
    for (const TDeliverCase& c : DeliverCases) {
        const std::vector<uint8_t> whole = Octets(c.octets);
        for (size_t at = 0; at < whole.size(); ++at) {
            for (int value = 0; value < 256; ++value) {
                std::vector<uint8_t> mutated = whole;
                mutated[at] = static_cast<uint8_t>(value);
                TSmsMessage m;
                // Refusal is a valid outcome for an altered unit; only accepted ones have their
                // sizes checked.
                if (!ParseDeliverPdu(mutated, m))
                    continue;
                // The user-data length is one octet, so it can claim 255 characters at most. The
                // sender's length is one octet too, and a leading plus makes that limit 256.
                ASSERT_LE(m.Text.size(), 255u) << c.name << " octet " << at << " = " << value;
                ASSERT_LE(m.Sender.size(), 256u) << c.name << " octet " << at << " = " << value;
            }
        }
    }
}

TEST(DeliverPdu, MalformedHexTextIsRefused)
{
    // The replacements at position 10 swap one whole octet for two characters, which keeps the
    // length even, so only the bad character can cause the refusal. Dropping the last two
    // characters removes one whole octet and leaves valid hex that is too short. FF00 claims a
    // 255-octet centre with one octet present; 0000FF91 has an empty centre and a sender of 255
    // digits with none following.
    const std::string good = OctetsToHex(Octets(DeliverCases[0].octets));
    struct Case {
        const char* name;
        std::string hex;
    } cases[] = {
        {"empty", ""},
        {"odd length", good + "0"},
        {"a character that is not hex", good.substr(0, 10) + "G0" + good.substr(12)},
        {"a blank inside", good.substr(0, 10) + " 0" + good.substr(12)},
        {"user data cut short", good.substr(0, good.size() - 2)},
        {"centre length beyond the data", "FF00"},
        {"sender length beyond the data", "0000FF91"},
    };
    for (const Case& c : cases) {
        TSmsMessage m;
        EXPECT_FALSE(DecodeHexPdu(c.hex, m)) << c.name;
    }
}
