/*
 * Sorts a listed unit into delivery, report or malformed, filling Message on the way.
 */
#include "sms/StoredUnit.h"

#include "sms/SmsPdu.h"

const char* StoredUnitName(TStoredUnit Unit)
{
    switch (Unit) {
    case TStoredUnit::Delivery: return "delivery";
    case TStoredUnit::Report: return "report";
    case TStoredUnit::MalformedReport: return "malformed report";
    case TStoredUnit::Malformed: return "malformed";
    }
    return "?";
}

TStoredUnit ReadStoredUnit(std::string_view Hex, TSmsMessage& Message)
{
    Message.UnitHex = Hex;
    // Drops a report left from an earlier use of Message.
    Message.Report.reset();
    Message.ReadsAsDelivery = true;
    const std::optional<std::vector<uint8_t>> octets = HexToOctets(Hex);
    if (!octets)
        return TStoredUnit::Malformed;
    if (!IsStatusReportPdu(*octets)) {
        Message.Kind = TSmsKind::Received;
        return ParseDeliverPdu(*octets, Message) ? TStoredUnit::Delivery : TStoredUnit::Malformed;
    }
    Message.Kind = TSmsKind::StatusReport;
    Message.Report = ParseStatusReportPdu(*octets);
    // A report is also tried as a delivery; the outcome goes into ReadsAsDelivery and does not
    // change the returned kind.
    Message.ReadsAsDelivery = ParseDeliverPdu(*octets, Message);
    return Message.Report ? TStoredUnit::Report : TStoredUnit::MalformedReport;
}
