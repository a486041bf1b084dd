// Units an AT phone lists among its stored messages: deliveries and status reports told
// apart, and a report's reading as a delivery kept where the list read every unit so.
#include <gtest/gtest.h>

#include "sms/StoredUnit.h"

namespace {

TEST(StoredUnit, ReadsDeliveriesAndReports)
{
    const struct {
        const char* Name;
        const char* Hex;
        TStoredUnit Unit;
        TSmsKind Kind;
        bool ReadsAsDelivery;
        int Reference; // of the report; -1 none
    } cases[] = {
        {"delivery", "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07",
         TStoredUnit::Delivery, TSmsKind::Received, true, -1},
        {"report that also reads as a delivery", "0006010B912143658709F1622152029145006221520291450000",
         TStoredUnit::Report, TSmsKind::StatusReport, true, 1},
        {"report that does not", "0006110B912143658709F1622152029145006221520291450046", TStoredUnit::Report,
         TSmsKind::StatusReport, false, 17},
        {"report with a centre", "07911326040000F006E70B911346610089F6208062917314082080629173140800",
         TStoredUnit::Report, TSmsKind::StatusReport, false, 0xE7},
        {"report cut short", "0006110B912143658709F16221520291", TStoredUnit::MalformedReport, TSmsKind::StatusReport,
         false, -1},
        {"delivery cut short", "07911326040000F0040B911346610089F60000", TStoredUnit::Malformed, TSmsKind::Received,
         true, -1},
        {"not hex", "0006G1", TStoredUnit::Malformed, TSmsKind::Submitted, true, -1},
    };
    for (const auto& c : cases) {
        TSmsMessage message;
        message.Report = TStatusReport{}; // left from an earlier read
        EXPECT_EQ(ReadStoredUnit(c.Hex, message), c.Unit) << c.Name << ": " << StoredUnitName(ReadStoredUnit(c.Hex, message));
        EXPECT_EQ(message.UnitHex, c.Hex) << c.Name;
        EXPECT_EQ(message.Kind, c.Kind) << c.Name;
        EXPECT_EQ(message.ReadsAsDelivery, c.ReadsAsDelivery) << c.Name;
        EXPECT_EQ(message.Report ? message.Report->Reference : -1, c.Reference) << c.Name;
    }
}

} // namespace
