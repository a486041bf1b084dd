/*
 * Checks how a received SMS unit is turned into message fields, from octets and from hex text. One
 * table of units feeds most tests: they are parsed whole, cut at each length, changed one octet at
 * a time and rebuilt into broken forms whose refusal must name a field and a fault. A shared
 * helper compares a parsed message with its row, so the octet and the hex entry points are held to
 * the same results. Row 0 also serves as the base for the tests of untouched fields, message types
 * and refusals, which depend on its exact octet positions.
 */
#include <gtest/gtest.h>

#include "PduTestUtil.h"
#include "sms/SmsPdu.h"

namespace {

// One unit and what it must parse to. The octets run: centre field, first octet, sender, protocol
// identifier, coding scheme, seven time octets, user-data length, user data.
struct TDeliverCase {
    const char* name;
    std::string octets;
    std::string centre;
    // The length octet of the sender counts digits, not octets: 07 91 97 00 21 F3 is seven digits
    // in four octets, with F as filler. Type 91 puts the plus in front.
    std::string sender;
    TSmsCoding coding;
    std::string time;
    // Whole hours as text, from an octet that holds quarter hours with its halves swapped: 21 is
    // 12 quarters, so "3". In 29 the 8 bit of the low half is the sign, which gives "-3".
    std::string zone;
    TUdhKind udhKind;
    // In a 7-bit unit the user-data length also counts the header in septets. With length 0A, the
    // six header octets and one fill bit take 7 of the 10 septets, and 3 are left for "abc".
    std::string udh; // header octets, length octet first
    // 7-bit text passes through single bytes before it becomes UTF-16. Octets 01 02 FF unpack to
    // codes 1, 4 and 124, whose bytes A3, E8 and F6 read as Windows-1251 give the three Cyrillic
    // letters of that row.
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
         // 160 septets fill 140 octets exactly, so the A0 in front, the user-data length, counts
         // characters and not the octets that follow.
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

// Compares only the fields a unit fills; kind, validity and the like are left to
// LeavesOtherFieldsAlone. Callers must have checked that the parse succeeded.
void ExpectParsed(const TDeliverCase& c, const TSmsMessage& m)
{
    EXPECT_EQ(m.SmscNumber, c.centre) << c.name;
    EXPECT_EQ(m.Sender, c.sender) << c.name;
    EXPECT_EQ(m.Coding, c.coding) << c.name;
    EXPECT_EQ(m.Time, c.time) << c.name;
    EXPECT_EQ(m.TimeZone, c.zone) << c.name;
    EXPECT_EQ(m.UdhKind, c.udhKind) << c.name << ": " << UdhKindName(m.UdhKind);
    EXPECT_EQ(m.Text, c.text) << c.name;
    // The header is compared only where the row has one. The whole 256-octet array must match, so
    // the octets behind the header have to be zero and not the remains of an earlier message.
    if (c.udhKind != TUdhKind::None) {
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
        const TResult<TSmsMessage, TDecodeError> read = ParseDeliverPdu(Octets(c.octets), m);
        ASSERT_TRUE(read) << c.name;
        ExpectParsed(c, read.Value());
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
        const TResult<TSmsMessage, TDecodeError> read = DecodeHexPdu(hex);
        ASSERT_TRUE(read) << c.name;
        ExpectParsed(c, read.Value());
    }
}

// The parser is given a filled message and hands back a result that must keep what the unit does
// not carry. Even Kind stays StatusReport, although the unit is a delivered message.
TEST(DeliverPdu, LeavesOtherFieldsAlone)
{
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
    const TResult<TSmsMessage, TDecodeError> read = ParseDeliverPdu(Octets(DeliverCases[0].octets), m);
    ASSERT_TRUE(read);
    // From here on the checks look at the returned message, not at the one passed in.
    m = read.Value();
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
        // The type sits in the two lowest bits of this octet. It is 00 in row 0, so the OR sets
        // exactly the type wanted and leaves the header flag clear.
        octets[8] |= type; // first octet after the 8-octet centre field
        const TResult<TSmsMessage, TDecodeError> read = ParseDeliverPdu(octets, TSmsMessage{});
        ASSERT_TRUE(read) << "type " << int(type);
        ExpectParsed(DeliverCases[0], read.Value());
    }
}

// Every unit cut short anywhere claims more than it holds: refused as cut short.
TEST(DeliverPdu, EveryTruncationIsRefused)
{
    for (const TDeliverCase& c : DeliverCases) {
        const std::vector<uint8_t> whole = Octets(c.octets);
        // The size starts at 0, so the empty unit is refused too, and stops one octet before the
        // whole, which is valid.
        for (size_t size = 0; size < whole.size(); ++size) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
            const TResult<TSmsMessage, TDecodeError> read = ParseDeliverPdu(cut, TSmsMessage{});
            ASSERT_FALSE(read) << c.name << " cut to " << size;
            EXPECT_EQ(read.Error().Fault, TDecodeFault::TooShort)
                << c.name << " cut to " << size << ": " << PduFieldName(read.Error().Field);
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
                const TResult<TSmsMessage, TDecodeError> read = ParseDeliverPdu(mutated, TSmsMessage{});
                // A refusal is a fine outcome here; only an accepted unit has limits to keep.
                if (!read)
                    continue;
                const TSmsMessage& m = read.Value();
                // The user-data length is one octet, so a text has at most 255 characters.
                ASSERT_LE(m.Text.size(), 255u) << c.name << " octet " << at << " = " << value;
                // The sender length is one octet as well: up to 255 digits, and one more place for
                // the plus.
                ASSERT_LE(m.Sender.size(), 256u) << c.name << " octet " << at << " = " << value;
            }
        }
    }
}

// Each refusal names the field that would not read and what was wrong with it. The units are
// the captured ones above, cut or with one octet changed.
TEST(DeliverPdu, RefusalsNameTheFieldAndTheFault)
{
    using F = TPduField;
    using D = TDecodeFault;
    // Offsets in this unit, in octets: centre 0 to 7, first octet 8, sender 9 to 14, protocol
    // identifier 15, coding scheme 16, time 17 to 22, zone 23, user-data length 24, user data 25
    // to 34. The cuts below rest on them.
    const std::string good = OctetsToHex(Octets(DeliverCases[0].octets)); // 35 octets
    const std::string ucs2 = OctetsToHex(Octets(DeliverCases[1].octets)); // header at octet 25
    // Keeps that many octets from the front, at two hex characters each. first(8) therefore ends
    // right behind the centre field, and the first octet is what is missing.
    const auto first = [&](size_t Octets) { return good.substr(0, 2 * Octets); };
    // The bad-digit rows swap two characters for two, so the length stays even and the digit is
    // the fault. Raising the user-data length from 0B to 0C asks for 12 septets, 84 bits or 11
    // octets, where 10 are there. The row with the header flag keeps sender to zone (30 characters
    // from position 18) and sets the length to 0, which leaves no room even for the header's
    // length octet.
    const struct {
        const char* Name;
        std::string Hex;
        TDecodeError Error;
    } cases[] = {
        {"odd length", good + "0", {F::HexText, D::OddLength}},
        {"a character that is not hex", good.substr(0, 10) + "G0" + good.substr(12), {F::HexText, D::BadHexDigit}},
        {"a blank inside", good.substr(0, 10) + " 0" + good.substr(12), {F::HexText, D::BadHexDigit}},
        {"a byte above ASCII", good.substr(0, 10) + "\xC3\xA9" + good.substr(12), {F::HexText, D::BadHexDigit}},
        {"empty", "", {F::SmscAddress, D::TooShort}},
        {"centre length beyond the data", "FF00", {F::SmscAddress, D::TooShort}},
        {"centre field cut", first(5), {F::SmscAddress, D::TooShort}},
        {"no first octet", first(8), {F::FirstOctet, D::TooShort}},
        {"no sender length", first(9), {F::OriginatorAddress, D::TooShort}},
        {"sender length beyond the data", "0000FF91", {F::OriginatorAddress, D::TooShort}},
        {"sender digits cut", first(12), {F::OriginatorAddress, D::TooShort}},
        {"no protocol identifier", first(15), {F::ProtocolId, D::TooShort}},
        {"no coding scheme", first(16), {F::CodingScheme, D::TooShort}},
        {"time stamp cut", first(20), {F::CentreTime, D::TooShort}},
        {"no zone octet", first(23), {F::CentreTime, D::TooShort}},
        {"no user-data length", first(24), {F::UserDataLength, D::TooShort}},
        {"user data cut short", first(34), {F::UserData, D::TooShort}},
        {"user-data length one septet too many", first(24) + "0C" + good.substr(50), {F::UserData, D::TooShort}},
        {"header flag without user data", "00" "40" + good.substr(18, 30) + "00", {F::UserDataHeader, D::TooShort}},
        {"header longer than the unit", ucs2.substr(0, 50) + "FF" + ucs2.substr(52), {F::UserDataHeader, D::TooShort}},
    };
    for (const auto& c : cases) {
        const TResult<TSmsMessage, TDecodeError> read = DecodeHexPdu(c.Hex);
        ASSERT_FALSE(read) << c.Name;
        EXPECT_EQ(read.Error(), c.Error) << c.Name;
    }
}
