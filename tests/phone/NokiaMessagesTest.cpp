#include <gtest/gtest.h>

#include "phone/nokia/NokiaMessages.h"
#include "sms/SmsPdu.h"
#include "text/Cp1251.h"
#include "tools/phonesim/NokiaSim.h"

using namespace NokiaWire;

namespace {

// Builds an answer of exactly Size octets, zero except for the second octet, which is 1, and the
// offsets listed. Size must be at least 2 and larger than each offset, because the writes are
// unchecked. An offset that a test leaves out is therefore read as 0 by the decoder.
TOctets Message(std::initializer_list<std::pair<size_t, uint8_t>> Octets, size_t Size)
{
    TOctets o(Size, 0);
    o[1] = 0x01;
    for (const auto& [at, value] : Octets)
        o[at] = value;
    return o;
}

// An SMS-DELIVER unit: centre, sender, first octet, dcs, time stamp 12.03.2003 14:05:09 +3,
// then udl and the user data.
TOctets Deliver(const std::string& Smsc, const std::string& Sender, uint8_t FirstOctet, uint8_t Dcs, uint8_t Udl,
                const TOctets& UserData)
{
    TOctets sca, oa, pdu;
    // EncodeNumber() returns the digit count and fills the buffer, but the centre's length octet
    // counts octets, type octet included. Eleven digits take 6 octets plus the type, so the length
    // is 7. An empty centre must give 0, or the parser would skip into the unit itself.
    const int smscDigits = EncodeNumber(Smsc, sca);
    pdu.push_back(static_cast<uint8_t>(smscDigits == 0 ? 0 : AddressOctets(smscDigits)));
    pdu.insert(pdu.end(), sca.begin(), sca.end());
    pdu.push_back(FirstOctet);
    // The sender's length, unlike the centre's, is the number of digits: "12345" gives 5 although
    // its digits fill three octets.
    pdu.push_back(static_cast<uint8_t>(EncodeNumber(Sender, oa)));
    pdu.insert(pdu.end(), oa.begin(), oa.end());
    // Protocol identifier, which has to stand between the sender and the coding octet even though
    // the tests never vary it.
    pdu.push_back(0x00);
    pdu.push_back(Dcs);
    // Each octet holds two decimal digits with the low one first: 0x30 is 03, 0x21 is 12, 0x41 is
    // 14. The last octet is the zone in quarter hours, so 0x21 means 12 quarters, or +3 hours.
    for (uint8_t octet : {0x30, 0x30, 0x21, 0x41, 0x50, 0x90, 0x21})
        pdu.push_back(octet);
    pdu.push_back(Udl);
    pdu.insert(pdu.end(), UserData.begin(), UserData.end());
    return pdu;
}

} // namespace

TEST(NokiaMessages, RequestsOnTheWire)
{
    struct Case {
        TNokiaRequest request;
        uint8_t type;
        TOctets data;
    } cases[] = {
        {TNokiaRequest::Network, 0x0A, {0x00, 0x01, 0x00, 0x70}},
        {TNokiaRequest::PhoneStatus, 0x04, {0x00, 0x01, 0x00, 0x01}},
        {TNokiaRequest::MemoryStatus, 0x03, {0x00, 0x01, 0x00, 0x07, 0x01}},
        {TNokiaRequest::SmsStatus, 0x14, {0x00, 0x01, 0x00, 0x36, 0x64}},
        {TNokiaRequest::Read, 0x02, {0x00, 0x01, 0x00, 0x07, 0x02, 0x09, 0x01, 0x64}},
        {TNokiaRequest::Delete, 0x14, {0x00, 0x01, 0x00, 0x0A, 0x02, 0x09}},
        {TNokiaRequest::Identity, 0x64, {0x00, 0x01, 0x00, 0x10}},
    };
    for (const Case& c : cases) {
        // The 9 is a message location. It must show up as the sixth octet of Read and Delete and
        // leave the other requests unchanged, so one call can serve the whole table.
        const TNokiaMessage message = RequestMessage(c.request, 9);
        EXPECT_EQ(message.Type, c.type) << NokiaRequestName(c.request);
        EXPECT_EQ(message.Data, c.data) << NokiaRequestName(c.request);
    }
}

TEST(NokiaMessages, StartupSequence)
{
    // The order is part of the contract, as the checks go by index. Steps 1 and 3 differ only in
    // their fifth octet, 0x00 and then 0x01, with step 2 between them, so swapping them would fail
    // here.
    const auto steps = StartupSteps();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[1].Message.Data, (TOctets{0x00, 0x01, 0x00, 0x0D, 0x00, 0x00, 0x02}));
    EXPECT_EQ(steps[2].Message.Data, (TOctets{0x00, 0x01, 0x00, 0x20, 0x02}));
    EXPECT_EQ(steps[3].Message.Data, (TOctets{0x00, 0x01, 0x00, 0x0D, 0x01, 0x00, 0x02}));
    EXPECT_EQ(steps[4].Message.Type, TypeIdentity);
    // The long pause belongs to the identity step; the first step is checked as the contrast, so a
    // flag set on every step would be noticed.
    EXPECT_TRUE(steps[4].LongPause);
    EXPECT_FALSE(steps[0].LongPause);
}

TEST(NokiaMessages, PhoneStatus)
{
    struct Case {
        uint8_t state, power;
        const char* phoneState;
        const char* powerSource;
    } cases[] = {
        {1, 1, "registered within the network", "AC/DC"},
        {2, 2, "call in progress", "battery"},
        {3, 0, "waiting for security code", "unknown"},
        {4, 3, "powered off", "unknown"},
        {0, 2, "unknown", "battery"},
    };
    for (const Case& c : cases) {
        // State is read from o[4], signal from o[5], power source from o[7] and battery from o[8],
        // the last octet of the nine. The two levels come back as decimal text, while state 0 and
        // power sources 0 and 3 fall back to "unknown".
        const TNokiaPhoneStatus status = DecodePhoneStatus(Message({{4, c.state}, {5, 4}, {7, c.power}, {8, 85}}, 9));
        EXPECT_EQ(status.PhoneState, c.phoneState) << c.phoneState;
        EXPECT_EQ(status.PowerSource, c.powerSource) << c.phoneState;
        EXPECT_EQ(status.RfLevel, "4") << c.phoneState;
        EXPECT_EQ(status.BatteryLevel, "85") << c.phoneState;
    }
}

TEST(NokiaMessages, NetworkInformation)
{
    // o[8] picks the registration text and o[9] the way it was chosen, 1 for manual and 0 for
    // automatic. The cell is o[10..11] and the area o[12..13], both in lower-case hex with leading
    // zeros kept. The network code has swapped digits: 0x52 0xF0 gives 2, 5, 0 with F as filler,
    // and 0x10 gives 01, hence "250 01".
    const TNokiaNetwork network = DecodeNetwork(
        Message({{8, 2}, {9, 1}, {10, 0xAB}, {11, 0x0C}, {12, 0x00}, {13, 0x7F}, {14, 0x52}, {15, 0xF0}, {16, 0x10}}, 17));
    EXPECT_EQ(network.NetworkCode, "250 01");
    EXPECT_EQ(network.CellId, "ab0c");
    EXPECT_EQ(network.Lac, "007f");
    EXPECT_EQ(network.NetworkStatus, "roaming network (manual)");
    EXPECT_EQ(DecodeNetwork(Message({{8, 4}}, 17)).NetworkStatus, "not registered in the network (automatic)");
    // Four octets end before the first field at o[8]. The decoder has to treat what lies past the
    // end as zeros instead of reading beyond the buffer, which yields status 0 and a code of all
    // zeros.
    const TNokiaNetwork cut = DecodeNetwork(Message({{3, 0x71}}, 4));
    EXPECT_EQ(cut.NetworkStatus, "unknown (automatic)") << "a short message reads zeros";
    EXPECT_EQ(cut.NetworkCode, "000 00") << "a short message reads zeros";
}

TEST(NokiaMessages, StatusReportTexts)
{
    struct Case {
        uint8_t status;
        const char* text;
    } cases[] = {
        {0x00, "Delivered, SM received by the SME"},
        {0x01, "Delivered, SM forwarded by the SC to the SME but the SC is unable to confirm delivery"},
        {0x02, "Delivered, SM replaced by the SC"},
        {0x03, "Unknown, Reserved/Specific to SC: 3"},
        {0x10, "Unknown, Reserved/Specific to SC: 16"},
        {0x20, "Pending, Congestion"},
        {0x21, "Pending, SME busy"},
        {0x22, "Pending, No response from SME"},
        {0x23, "Pending, Service rejected"},
        {0x24, "Pending, Quality of service not aviable"},
        {0x25, "Pending, Error in SME"},
        {0x26, "Pending, Reserved/Specific to SC: 38"},
        {0x3F, "Pending, Reserved/Specific to SC: 63"},
        {0x40, "Failed, Remote procedure error"},
        {0x41, "Failed, Incompatibile destination"},
        {0x42, "Failed, Connection rejected by SME"},
        {0x43, "Failed, Not obtainable"},
        {0x44, "Failed, Quality of service not aviable"},
        {0x45, "Failed, No internetworking available"},
        {0x46, "Failed, SM Validity Period Expired"},
        {0x47, "Failed, SM deleted by originating SME"},
        {0x48, "Failed, SM Deleted by SC Administration"},
        {0x49, "Failed, SM does not exist"},
        {0x4A, "Failed, Reserved/Specific to SC: 74"},
        {0x60, "Failed, Congestion"},
        {0x61, "Failed, SME busy"},
        {0x62, "Failed, No response from SME"},
        {0x63, "Failed, Service rejected"},
        {0x64, "Failed, Quality of service not aviable"},
        {0x65, "Failed, Error in SME"},
        {0x66, "Failed, Reserved/Specific to SC: 102"},
        {0x80, "Unknown, Reserved/Specific to SC: 128"},
        {0xA0, "Pending, Reserved/Specific to SC: 160"},
        {0xFF, "Failed, Reserved/Specific to SC: 255"},
    };
    // The detailed texts depend on the whole octet, but the leading word of a reserved value
    // follows bits 5 and 6 alone. So 0xA0, whose bits match 0x20, is "Pending" without being
    // "Congestion", 0xFF is "Failed", and 0x80 is "Unknown" because only 0x00 to 0x02 count as
    // delivered.
    for (const Case& c : cases)
        EXPECT_EQ(StatusReportText(c.status), c.text) << "status " << int(c.status);
}

TEST(NokiaMessages, StatusReportRecord)
{
    // e = 3: reference o[21], status o[22], sender at o[23], time at o[35..41], discharge time at o[42..48].
    TOctets o = Message({{4, 0x02}, {7, 1}, {8, 0x02}, {9, 0x81}, {10, 0x21}, {21, 0x11}, {22, 0x61}}, 60);
    // Five digits, the type octet, then swapped digit pairs; the F in 0xF5 fills the unused half
    // of an odd count. The digit count has to end the number at "12345".
    const TOctets sender = {0x05, 0x81, 0x21, 0x43, 0xF5};
    std::copy(sender.begin(), sender.end(), o.begin() + 23);
    // Two stamps of seven octets placed back to back, so the second starts at o[42]. In the last
    // octet 0x29 is 0x21 with bit 3 set, and that bit is the sign: the same 12 quarters become -3
    // hours.
    const TOctets stamps = {0x30, 0x30, 0x21, 0x41, 0x50, 0x90, 0x21, 0x30, 0x30, 0x31, 0x41, 0x50, 0x90, 0x29};
    std::copy(stamps.begin(), stamps.end(), o.begin() + 35);
    TSmsMessage record;
    DecodeStoredMessage(o, record);
    EXPECT_EQ(record.Kind, TSmsKind::StatusReport);
    EXPECT_EQ(record.Unread, 0);
    EXPECT_EQ(record.Sender, "12345");
    EXPECT_EQ(record.SmscNumber, "12");
    EXPECT_EQ(record.Time, "12.03.2003 14:05:09");
    EXPECT_EQ(record.TimeZone, "3");
    EXPECT_EQ(record.DischargeTime, "13.03.2003 14:05:09");
    EXPECT_EQ(record.DischargeTimeZone, "-3");
    // The record's text is the wording for status 0x61, so a report can be shown like an ordinary
    // message while the Report part keeps the raw values.
    EXPECT_EQ(record.Text, u"Failed, SME busy");
    ASSERT_TRUE(record.Report);
    EXPECT_EQ(record.Report->Reference, 0x11) << "o[21]";
    EXPECT_EQ(record.Report->Status, 0x61);
    EXPECT_EQ(record.Report->Recipient, "12345");
    EXPECT_EQ(record.Report->CentreTime, "12.03.2003 14:05:09");
    EXPECT_EQ(record.Report->DischargeZone, "-3");

    // o[7] gives the kind of the stored message: 1 was the report above, 0 is a received one.
    // Records are reused between reads, so decoding must clear Report, or the previous report
    // would stay attached to an unrelated message.
    DecodeStoredMessage(Message({{7, 0}}, 60), record);
    EXPECT_FALSE(record.Report) << "a received message read into the same record";
}

// The simulated phone stores a delivered unit at the offsets of a received message; the
// gateway's decoder must read back what the transfer-unit parser reads from the unit itself.
TEST(NokiaMessages, StoredMessageMatchesTheTransferUnit)
{
    TOctets cyrillic = EncodeUcs2(u"Привет");
    TOctets concat = {0x05, 0x00, 0x03, 0x2A, 0x02, 0x01};
    TOctets concat7 = concat;
    const TOctets packed = Pack7Bit("part two", 1);
    concat7.insert(concat7.end(), packed.begin(), packed.end());
    TOctets concatUcs2 = concat;
    concatUcs2.insert(concatUcs2.end(), cyrillic.begin(), cyrillic.end());
    TOctets long8(140);
    for (size_t i = 0; i < long8.size(); ++i)
        long8[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        const char* name;
        TOctets pdu;
        std::u16string text;
        TSmsCoding coding;
        TUdhKind udh;
    } cases[] = {
        {"7-bit", Deliver("+79161234567", "+12345678901", 0x04, 0x00, 5, Pack7Bit("hello", 0)), u"hello",
         TSmsCoding::Default7Bit, TUdhKind::None},
        {"UCS2", Deliver("", "12345", 0x04, 0x08, 12, cyrillic), u"Привет", TSmsCoding::Ucs2, TUdhKind::None},
        {"7-bit after a concatenation header", Deliver("+7916", "+1", 0x44, 0x00, 7 + 8, concat7), u"part two",
         TSmsCoding::Default7Bit, TUdhKind::Concatenation},
        {"UCS2 after a concatenation header", Deliver("+7916", "+1", 0x44, 0x08, 18, concatUcs2), u"Привет",
         TSmsCoding::Ucs2, TUdhKind::Concatenation},
        {"8-bit over two frames", Deliver("+7916", "+1", 0x04, 0xF4, 140, long8), {}, TSmsCoding::Data8Bit,
         TUdhKind::None},
    };
    for (const Case& c : cases) {
        const TResult<TSmsMessage, TDecodeError> read = ParseDeliverPdu(c.pdu, TSmsMessage{});
        ASSERT_TRUE(read) << c.name;
        const TSmsMessage& fromUnit = read.Value();
        TSmsMessage fromPhone;
        const TOctets stored = StoredFromDeliver(c.pdu);
        ASSERT_FALSE(stored.empty()) << c.name;
        DecodeStoredMessage(stored, fromPhone);
        EXPECT_EQ(fromPhone.Kind, TSmsKind::Received) << c.name;
        EXPECT_EQ(fromPhone.Unread, 1) << c.name;
        EXPECT_EQ(fromPhone.Coding, c.coding) << c.name;
        EXPECT_EQ(fromPhone.UdhKind, c.udh) << c.name;
        EXPECT_EQ(fromPhone.Udh, fromUnit.Udh) << c.name;
        EXPECT_EQ(fromPhone.Text, fromUnit.Text) << c.name;
        if (!c.text.empty()) {
            EXPECT_EQ(fromPhone.Text, c.text) << c.name;
        }
        EXPECT_EQ(fromPhone.Sender, fromUnit.Sender) << c.name;
        EXPECT_EQ(fromPhone.SmscNumber, fromUnit.SmscNumber) << c.name;
        EXPECT_EQ(fromPhone.Time, "12.03.2003 14:05:09") << c.name;
        EXPECT_EQ(fromPhone.TimeZone, "3") << c.name;
    }
    TSmsMessage eightBit;
    DecodeStoredMessage(StoredFromDeliver(cases[4].pdu), eightBit);
    EXPECT_EQ(eightBit.DataLength, 140);
    EXPECT_EQ(eightBit.Text.size(), 140u);
}

TEST(NokiaMessages, SubmittedMessageKeepsTimeAndSender)
{
    TSmsMessage record;
    // A submitted message carries neither a centre time nor a sender. The decoder must leave these
    // fields as the caller set them, and the marker strings show whether it touched them.
    record.Time = "kept";
    record.Sender = "kept too";
    // o[7] = 2: a submitted message, e = 5; 7-bit "hi" at o[44].
    const TOctets packed = Pack7Bit("hi", 0);
    // Coding, length and text sit at e + 18, e + 19 and e + 39, which with e = 5 makes o[23],
    // o[24] and o[44]. The length 2 counts characters.
    TOctets o = Message({{4, 0x00}, {7, 2}, {5 + 18, 0x00}, {5 + 19, 2}}, 50);
    std::copy(packed.begin(), packed.end(), o.begin() + 44);
    DecodeStoredMessage(o, record);
    EXPECT_EQ(record.Kind, TSmsKind::Submitted);
    EXPECT_EQ(record.Time, "kept");
    EXPECT_EQ(record.Sender, "kept too");
    EXPECT_EQ(record.Text, u"hi");
}

TEST(NokiaMessages, SubmitLayout)
{
    TSmsMessage m;
    m.Destination = "+79161234567";
    m.Validity = 1440;
    m.Coding = TSmsCoding::Default7Bit;
    m.Text = u"hello";
    const auto submit = BuildSubmitMessage(m, "+79160000001");
    ASSERT_TRUE(submit);
    const TOctets& o = *submit;
    ASSERT_EQ(o.size(), 42u + 5u) << "42 + characters, not packed octets";
    EXPECT_EQ(TOctets(o.begin(), o.begin() + 6), (TOctets{0x00, 0x01, 0x00, 0x01, 0x02, 0x00}));
    // The centre field is always 12 octets wide so that what follows keeps its offset. Its length
    // counts octets: 7 is the type 0x91 plus 6 octets for eleven digits, and the rest is padded
    // with zeros.
    EXPECT_EQ(TOctets(o.begin() + 6, o.begin() + 18),
              (TOctets{0x07, 0x91, 0x97, 0x61, 0x00, 0x00, 0x00, 0xF1, 0, 0, 0, 0}));
    // 0x01 marks a submit and 0x10 says that the validity is given as one relative octet, the one
    // at o[35].
    EXPECT_EQ(o[18], 0x11);
    EXPECT_EQ(o[21], 0x00);
    EXPECT_EQ(o[22], 5);
    // Also 12 octets, but here the first one counts digits, 11, where the centre's counted 7
    // octets for a number of the same length.
    EXPECT_EQ(TOctets(o.begin() + 23, o.begin() + 35),
              (TOctets{11, 0x91, 0x97, 0x61, 0x21, 0x43, 0x65, 0xF7, 0, 0, 0, 0}));
    // Relative validity from 144 to 167 means 12 hours plus (value - 143) half hours. For 1440
    // minutes that is 12 hours plus 24 half hours, so 143 + 24 = 167.
    EXPECT_EQ(o[35], 167);
    EXPECT_EQ(TOctets(o.begin() + 36, o.begin() + 42), TOctets(6, 0));
    EXPECT_EQ(TOctets(o.begin() + 42, o.begin() + 47), (TOctets{0xE8, 0x32, 0x9B, 0xFD, 0x06}));
}

TEST(NokiaMessages, SubmitVariants)
{
    TSmsMessage base;
    base.Destination = "12345";
    base.Validity = 60;
    base.Coding = TSmsCoding::Default7Bit;

    TSmsMessage cyrillic = base;
    cyrillic.Coding = TSmsCoding::Ucs2;
    cyrillic.Text = u"Да";
    auto o = BuildSubmitMessage(cyrillic, "");
    ASSERT_TRUE(o);
    EXPECT_EQ((*o)[6], 1) << "empty centre: length 1";
    EXPECT_EQ((*o)[7], 0) << "empty centre: type 0";
    EXPECT_EQ((*o)[21], 0x08);
    // For UCS2 the length counts octets, so two characters give 4.
    EXPECT_EQ((*o)[22], 4);
    EXPECT_EQ(TOctets(o->begin() + 42, o->end()), (TOctets{0x04, 0x14, 0x04, 0x30})) << "high octet first";

    TSmsMessage part = base;
    part.UdhKind = TUdhKind::Concatenation;
    const TOctets udh = {0x05, 0x00, 0x03, 0x07, 0x02, 0x01};
    std::copy(udh.begin(), udh.end(), part.Udh.begin());
    part.Text = u"ab";
    // On an outgoing message this kind asks the network for a delivery report, which sets the 0x20
    // bit in the first octet checked below; the header sets 0x40.
    part.Kind = TSmsKind::StatusReport;
    part.MessageClass = 1;
    part.Compressed = 1;
    o = BuildSubmitMessage(part, "");
    ASSERT_TRUE(o);
    EXPECT_EQ((*o)[18], 0x11 | 0x40 | 0x20);
    EXPECT_EQ((*o)[21], 0xF1 | 0x20);
    // Six header octets and the fill bit take 49 bits, or 7 septets, and "ab" adds 2, so the
    // length is 9.
    EXPECT_EQ((*o)[22], 7 + 2) << "header septets with the fill bit, then the text";
    EXPECT_EQ(o->size(), 42u + 6u + 2u);
    EXPECT_EQ(TOctets(o->begin() + 42, o->begin() + 48), udh);

    TSmsMessage eight = base;
    eight.Coding = TSmsCoding::Data8Bit;
    // With 8-bit coding each character stands for one octet, and 0xFF must come through unchanged
    // instead of being converted as text.
    eight.Text = u"\x01\xFF";
    o = BuildSubmitMessage(eight, "");
    ASSERT_TRUE(o);
    EXPECT_EQ((*o)[21], 0xF4);
    EXPECT_EQ(TOctets(o->begin() + 42, o->end()), (TOctets{0x01, 0xFF}));
}

TEST(NokiaMessages, SubmitLengthLimitWithoutHeader)
{
    TSmsMessage m;
    m.Coding = TSmsCoding::Default7Bit;
    // 160 septets are 1120 bits and fill the 140 octets exactly, so 161 is the first length to be
    // refused.
    m.Text = std::u16string(160, u'a');
    EXPECT_TRUE(BuildSubmitMessage(m, ""));
    m.Text += u'a';
    EXPECT_FALSE(BuildSubmitMessage(m, "")) << "161 characters without header";
    m.UdhKind = TUdhKind::Concatenation;
    m.Udh[0] = 5;
    EXPECT_TRUE(BuildSubmitMessage(m, "")) << "the limit is for texts without header";
}

TEST(NokiaMessages, IdentityAndItsReply)
{
    TOctets o(54, 0);
    const std::string imei = "490154203237518";
    // The IMEI's 15 digits start at o[9]. The text fields after it begin at 25, 31, 39 and 44, and
    // each is shorter than its slot, so a zero octet follows it and ends the string.
    std::copy(imei.begin(), imei.end(), o.begin() + 9);
    // Only the first entry names its type; the loop's element type is deduced from it, and the
    // entries after it convert to that type.
    for (const auto& [at, text] : {std::pair<size_t, std::string>{25, "NSM"}, {31, "0501234"}, {39, "1234"}, {44, "V5.20"}})
        std::copy(text.begin(), text.end(), o.begin() + static_cast<std::ptrdiff_t>(at));
    const TOctets challenge = {0x12, 0x34, 0x56, 0x79};
    std::copy(challenge.begin(), challenge.end(), o.begin() + 50);
    const TNokiaIdentity identity = DecodeIdentity(o);
    EXPECT_EQ(identity.Model, "NSM");
    EXPECT_EQ(identity.ProductionCode, "0501234");
    EXPECT_EQ(identity.HardwareVersion, "1234");
    EXPECT_EQ(identity.FirmwareVersion, "V5.20");
    EXPECT_EQ(TOctets(identity.IdentityBytes.begin(), identity.IdentityBytes.begin() + 15), TOctets(imei.begin(), imei.end()));
    EXPECT_EQ(TOctets(identity.Challenge.begin(), identity.Challenge.end()), challenge);

    const TOctets reply = IdentityReply(identity);
    // 45 octets are 4 of header, 16 that are compared as one block for this identity, 20 of
    // greeting in Cp1251 with one octet per character, and 5 zeros. The greeting is converted to
    // UTF-8 only for the comparison.
    ASSERT_EQ(reply.size(), 45u);
    EXPECT_EQ(TOctets(reply.begin(), reply.begin() + 4), (TOctets{0x00, 0x01, 0x00, 0x12}));
    EXPECT_EQ(TOctets(reply.begin() + 4, reply.begin() + 20),
              (TOctets{0x77, 0x40, 0x66, 0x31, 0x21, 0x0F, 0x69, 0x5D, 0x75, 0x37, 0x60, 0x61, 0x47, 0x61, 0x57, 0x2C}));
    EXPECT_EQ(Cp1251ToUtf8(std::string(reply.begin() + 20, reply.begin() + 40)), "Проверка телефона :)");
    EXPECT_EQ(TOctets(reply.begin() + 40, reply.end()), TOctets(5, 0));
}
