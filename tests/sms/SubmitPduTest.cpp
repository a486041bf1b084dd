/*
 * Checks whole submit units as BuildSubmitPdu assembles them from a message and a centre number.
 * Small builders compose the message inside a table row, and the result is compared octet by
 * octet, by length, or by unpacking it again. The layout rows show which message field moves which
 * octet; the limit rows show how the length octet and the real size relate.
 */
#include <gtest/gtest.h>

#include "PduTestUtil.h"
#include "sms/SmsPdu.h"

namespace {

// The first octet counts those after it, so six octets of the array are in use here and seven in
// the next one. The zeros behind them must not reach the unit.
const std::array<uint8_t, 256> ConcatHeader = {0x05, 0x00, 0x03, 0x2A, 0x02, 0x01};
const std::array<uint8_t, 256> PortHeader = {0x06, 0x05, 0x04, 0x0B, 0x84, 0x23, 0xF0};

TSmsMessage Message(std::string Destination, TSmsCoding Coding, std::u16string Text)
{
    TSmsMessage m;
    m.Destination = std::move(Destination);
    m.Coding = Coding;
    m.Text = std::move(Text);
    // One day, which ValidityCode turns into 167; this is the A7 found in most of the rows below.
    m.Validity = 1440;
    return m;
}

TSmsMessage WithHeader(TSmsMessage m, TUdhKind Kind, const std::array<uint8_t, 256>& Udh)
{
    m.UdhKind = Kind;
    m.Udh = Udh;
    return m;
}

// Adjusts a field within an expression, so a table row can hold the altered message directly. The
// message is taken by value, and the change touches only that copy.
template <class TChange>
TSmsMessage Changed(TSmsMessage m, TChange Change)
{
    Change(m);
    return m;
}

} // namespace

TEST(SubmitPdu, Layouts)
{
    // The octets run: centre field, first octet, reference, address, protocol, coding scheme,
    // validity, user data length, user data. The first octet is 11 for a plain submit with a
    // relative validity; a status report request adds 20 and a header 40, so both together give
    // 71. An empty centre still writes a length of 1 and a type octet, hence 2 centre octets. In
    // the code page row, U+0410 is C0 in Cp1251, loses its top bit, and becomes 40, the at sign
    // with code 0.
    struct Case {
        const char* name;
        TSmsMessage message;
        std::string smsc;
        std::string octets;
        int smscOctets;
    } cases[] = {
        {"7-bit, empty centre", Message("+12345678901", TSmsCoding::Default7Bit, u"hello"), "",
         "01 00 11 00 0B 91 21 43 65 87 09 F1 00 00 A7 05 E8 32 9B FD 06", 2},
        {"UCS2 high octet first, centre, national number, one hour",
         Changed(Message("12345", TSmsCoding::Ucs2, u"\u041F\u0440"),
                 [](TSmsMessage& m) { m.Validity = 60; }),
         "+79001234567", "07 91 97 00 21 43 65 F7 11 00 05 81 21 43 F5 00 08 0B 04 04 1F 04 40", 8},
        {"7-bit part after a concatenation header: one fill bit, UDL 7 + characters",
         WithHeader(Message("+7900123", TSmsCoding::Default7Bit, u"abc"), TUdhKind::Concatenation, ConcatHeader),
         "", "01 00 51 00 07 91 97 00 21 F3 00 00 A7 0A 05 00 03 2A 02 01 C2 E2 31", 2},
        {"8-bit after a port header, UDL in octets",
         WithHeader(Message("1234", TSmsCoding::Data8Bit, u"\x01\xFF"), TUdhKind::PortAddressing, PortHeader),
         "", "01 00 51 00 04 81 21 43 00 F4 A7 09 06 05 04 0B 84 23 F0 01 FF", 2},
        {"UCS2 part after a concatenation header",
         WithHeader(Message("1234", TSmsCoding::Ucs2, u"\u0416"), TUdhKind::Concatenation, ConcatHeader),
         "", "01 00 51 00 04 81 21 43 00 08 A7 08 05 00 03 2A 02 01 04 16", 2},
        {"8-bit takes each character's low octet",
         Message("1234", TSmsCoding::Data8Bit, u"\u0441\u00E9"), "",
         "01 00 11 00 04 81 21 43 00 F4 A7 02 41 E9", 2},
        {"7-bit goes through the code page: A to @, euro and unmappable to ?",
         Message("1234", TSmsCoding::Default7Bit, u"\u0410\u20AC\u4E2D"), "",
         "01 00 11 00 04 81 21 43 00 00 A7 03 80 DF 0F", 2},
        {"message class ORed into the coding scheme",
         Changed(Message("1234", TSmsCoding::Data8Bit, u"A"),
                 [](TSmsMessage& m) { m.MessageClass = 1; }),
         "", "01 00 11 00 04 81 21 43 00 F5 A7 01 41", 2},
        {"a status report asked for by TP-SRR; compression is not applied here",
         Changed(Message("1234", TSmsCoding::Default7Bit, u"A"),
                 [](TSmsMessage& m) { m.Kind = TSmsKind::StatusReport; m.Compressed = 1; }),
         "", "01 00 31 00 04 81 21 43 00 00 A7 01 41", 2},
        {"TP-SRR beside the header indicator",
         Changed(WithHeader(Message("1234", TSmsCoding::Ucs2, u"\u0416"), TUdhKind::Concatenation, ConcatHeader),
                 [](TSmsMessage& m) { m.Kind = TSmsKind::StatusReport; }),
         "", "01 00 71 00 04 81 21 43 00 08 A7 08 05 00 03 2A 02 01 04 16", 2},
        {"empty destination keeps its type octet",
         Message("", TSmsCoding::Default7Bit, u""), "", "01 00 11 00 00 00 00 00 A7 00", 2},
        {"validity above 63 weeks",
         Changed(Message("1234", TSmsCoding::Default7Bit, u""),
                 [](TSmsMessage& m) { m.Validity = 635041; }),
         "12345", "04 81 21 43 F5 11 00 04 81 21 43 00 00 A9 00", 5},
    };
    for (const Case& c : cases) {
        const TSubmitPdu pdu = BuildSubmitPdu(c.message, c.smsc);
        EXPECT_EQ(Spaced(pdu.Octets), Spaced(Octets(c.octets))) << c.name;
        EXPECT_EQ(pdu.SmscOctets, c.smscOctets) << c.name;
    }
}

// User data at the 140-octet limit of one unit, and one character past it.
TEST(SubmitPdu, UserDataLimits)
{
    struct Case {
        const char* name;
        TSmsMessage message;
        // Counts septets for 7-bit text and octets otherwise. The six header octets and their fill
        // bit count as 7 septets, so 153 characters give 160, while in octets they take 6 + 134 =
        // 140. The 161 and 71 rows show that the builder neither cuts nor refuses a long text;
        // splitting has to happen before it.
        int udl;
        size_t userDataOctets;
    } cases[] = {
        {"160 septets", Message("1234", TSmsCoding::Default7Bit, std::u16string(160, u'a')), 160, 140},
        {"161 septets", Message("1234", TSmsCoding::Default7Bit, std::u16string(161, u'a')), 161, 141},
        {"153 septets after the header",
         WithHeader(Message("1234", TSmsCoding::Default7Bit, std::u16string(153, u'a')), TUdhKind::Concatenation,
                    ConcatHeader),
         160, 140},
        {"140 septets after the header (a send part)",
         WithHeader(Message("1234", TSmsCoding::Default7Bit, std::u16string(140, u'a')), TUdhKind::Concatenation,
                    ConcatHeader),
         147, 129},
        {"70 UCS2 characters", Message("1234", TSmsCoding::Ucs2, std::u16string(70, u'\u0416')), 140, 140},
        {"71 UCS2 characters", Message("1234", TSmsCoding::Ucs2, std::u16string(71, u'\u0416')), 142, 142},
        {"67 UCS2 characters after the header",
         WithHeader(Message("1234", TSmsCoding::Ucs2, std::u16string(67, u'\u0416')), TUdhKind::Concatenation,
                    ConcatHeader),
         140, 140},
        {"140 octets of 8-bit data", Message("1234", TSmsCoding::Data8Bit, std::u16string(140, u'x')), 140, 140},
    };
    // The address is 4 octets only because the rows share the number "1234": digit count, type and
    // two octets of digits. Another number length moves every later offset.
    const size_t headOctets = 2 + 1 + 1 + 4 + 1 + 1 + 1; // centre, first, reference, address, PID, DCS, VP
    for (const Case& c : cases) {
        const TSubmitPdu pdu = BuildSubmitPdu(c.message, "");
        // Guards the index below, which would otherwise read past the end of a short unit.
        ASSERT_GT(pdu.Octets.size(), headOctets) << c.name;
        EXPECT_EQ(pdu.Octets[headOctets], c.udl) << c.name;
        EXPECT_EQ(pdu.Octets.size() - headOctets - 1, c.userDataOctets) << c.name;
    }
}

// A long text's last septet straddles octets: its packing must survive the round trip.
TEST(SubmitPdu, SeptetsAfterHeaderUnpackToTheText)
{
    std::u16string text;
    // Running digits make a lost or shifted septet visible, which a repeated letter would hide.
    for (int i = 0; i < 153; ++i)
        text += static_cast<char16_t>(u'0' + i % 10);
    const TSubmitPdu pdu = BuildSubmitPdu(
        WithHeader(Message("1234", TSmsCoding::Default7Bit, text), TUdhKind::Concatenation, ConcatHeader), "");
    // Skips the 11 head octets and the length octet. The span only refers to the unit's octets, so
    // pdu has to stay alive while it is used.
    const std::span<const uint8_t> userData = std::span(pdu.Octets).subspan(12);
    EXPECT_EQ(Spaced({userData.begin(), userData.begin() + 6}), "05 00 03 2A 02 01");
    // The text starts after the six header octets and one fill bit, as 48 + 1 = 49 is a multiple
    // of 7.
    const std::string unpacked = Unpack7Bit(userData.subspan(6), 1, 153);
    // Widening byte by byte is enough here because digits have the same value in both strings.
    EXPECT_EQ(std::u16string(unpacked.begin(), unpacked.end()), text);
}
