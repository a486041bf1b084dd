/*
 * Reads a hand-built status report and damaged variants of it, then checks how status octets are
 * classed. Delivered is the good unit: the first test reads it whole, and the second cuts or
 * alters it by position, two hex digits to an octet. Octets turns hex into bytes for
 * ParseStatusReportPdu, while DecodeHexReport takes the text itself.
 */
#include <gtest/gtest.h>

#include "PduTestUtil.h"
#include "sms/SmsPdu.h"
#include "sms/StatusReport.h"

namespace {

// Centre +79037011111, reference 0x11, recipient +79101234567, taken 25.12.2026 20:19:54 (+3),
// discharged 20:19:55 (-3), status 0x00.
constexpr char Delivered[] = "07919730071111F1" "06" "11" "0B919701214365F7" "62215202914521" "62215202915529" "00";

} // namespace

// Digits are stored swapped in pairs: 62 21 52 reads as 26, 12, 25, that is year, month and day.
// The recipient's length 0B counts 11 digits, so the F filling the last octet is no part of the
// number.
TEST(StatusReport, ReadsEveryField)
{
    const TResult<TStatusReport, TDecodeError> read = ParseStatusReportPdu(Octets(Delivered));
    ASSERT_TRUE(read);
    const TStatusReport& report = read.Value();
    EXPECT_EQ(report.Reference, 0x11);
    EXPECT_EQ(report.Recipient, "+79101234567");
    EXPECT_EQ(report.CentreTime, "25.12.2026 20:19:54");
    EXPECT_EQ(report.CentreZone, "3");
    EXPECT_EQ(report.DischargeTime, "25.12.2026 20:19:55");
    // Zones count quarter hours. 21 swaps to 12 quarters, or 3 hours; in 29 the low digit 9 is the
    // sign bit 8 plus a tens digit of 1, giving minus 12 quarters.
    EXPECT_EQ(report.DischargeZone, "-3");
    EXPECT_EQ(report.Status, 0x00);
    const TResult<TStatusReport, TDecodeError> fromHex = DecodeHexReport(Delivered);
    ASSERT_TRUE(fromHex);
    EXPECT_EQ(fromHex.Value().Recipient, report.Recipient);
    EXPECT_EQ(fromHex.Value().DischargeTime, report.DischargeTime);
}

// Each refusal names the field that would not read and what was wrong with it.
TEST(StatusReport, RefusesOtherUnitsAndUnitsCutShort)
{
    using F = TPduField;
    using D = TDecodeFault;
    // Of the 66 digits the centre field takes the first 16, the first octet and the reference 2
    // each, the recipient 16, the two times 14 each and the status 2. Keeping 40 thus leaves two
    // octets of the centre time, and dropping 10 leaves three of the discharge time.
    const std::string whole = Delivered;
    const struct {
        const char* Name;
        std::string Hex;
        TDecodeError Error;
    } cases[] = {
        {"a deliver (type 00)", "07919730071111F1" "04" + whole.substr(18), {F::FirstOctet, D::WrongType}},
        {"a submit (type 01)", "07919730071111F1" "05" + whole.substr(18), {F::FirstOctet, D::WrongType}},
        {"no status octet", whole.substr(0, whole.size() - 2), {F::Status, D::TooShort}},
        {"discharge time cut", whole.substr(0, whole.size() - 10), {F::DischargeTime, D::TooShort}},
        {"centre time cut", whole.substr(0, 40), {F::CentreTime, D::TooShort}},
        {"address longer than the unit", "0006110F91970121", {F::RecipientAddress, D::TooShort}},
        {"no recipient length", "000611", {F::RecipientAddress, D::TooShort}},
        {"no reference", "0006", {F::MessageReference, D::TooShort}},
        {"no first octet", "00", {F::FirstOctet, D::TooShort}},
        {"centre field past the end", "0791973007", {F::SmscAddress, D::TooShort}},
        {"empty", "", {F::SmscAddress, D::TooShort}},
    };
    for (const auto& c : cases) {
        const TResult<TStatusReport, TDecodeError> read = ParseStatusReportPdu(Octets(c.Hex));
        ASSERT_FALSE(read) << c.Name;
        EXPECT_EQ(read.Error(), c.Error) << c.Name;
    }
    // Octets would throw on the G, so bad hex has to go in through DecodeHexReport.
    EXPECT_EQ(DecodeHexReport("0G").Error(), (TDecodeError{F::HexText, D::BadHexDigit}));
    EXPECT_TRUE(ParseStatusReportPdu(Octets(whole + "00"))) << "a parameter indicator after the status is ignored";
    EXPECT_TRUE(ParseStatusReportPdu(Octets("00" + whole.substr(16)))) << "an empty centre field";
}

TEST(StatusReport, StatusValuesByClass)
{
    using O = TReportOutcome;
    // 1F and 20 lie on either side of the border between delivered and pending. From 60 on the
    // errors are named like the pending ones, but the centre has given up, so they count as
    // failed.
    const struct {
        uint8_t Status;
        O Outcome;
        const char* Text;
    } cases[] = {
        {0x00, O::Delivered, "received by the recipient"},
        {0x02, O::Delivered, "replaced by the centre"},
        {0x03, O::Delivered, "reserved completion (03)"},
        {0x1F, O::Delivered, "centre-specific completion (1F)"},
        {0x20, O::Pending, "congestion, still trying"},
        {0x25, O::Pending, "error in the recipient, still trying"},
        {0x26, O::Pending, "reserved temporary error, still trying (26)"},
        {0x30, O::Pending, "centre-specific temporary error, still trying (30)"},
        {0x40, O::Failed, "remote procedure error"},
        {0x46, O::Failed, "validity period expired"},
        {0x49, O::Failed, "message does not exist"},
        {0x4A, O::Failed, "reserved permanent error (4A)"},
        {0x5F, O::Failed, "centre-specific permanent error (5F)"},
        {0x60, O::Failed, "congestion, the centre gave up"},
        {0x65, O::Failed, "error in the recipient, the centre gave up"},
        {0x70, O::Failed, "centre-specific temporary error, the centre gave up (70)"},
        {0x80, O::Failed, "reserved status, read as service rejected (80)"},
        {0xFF, O::Failed, "reserved status, read as service rejected (FF)"},
    };
    for (const auto& c : cases) {
        // Without int{} a uint8_t would be printed as a character, not a number.
        EXPECT_EQ(ReportOutcomeOf(c.Status), c.Outcome) << int{c.Status};
        EXPECT_EQ(ReportStatusText(c.Status), c.Text) << int{c.Status};
    }
}
