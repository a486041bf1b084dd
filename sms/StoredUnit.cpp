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
    Message.Report.reset();
    Message.ReadsAsDelivery = true;
    const TResult<std::vector<uint8_t>, TDecodeError> octets = HexToOctets(Hex);
    if (!octets)
        return TStoredUnit::Malformed;
    if (!IsStatusReportPdu(octets.Value())) {
        Message.Kind = TSmsKind::Received;
        TResult<TSmsMessage, TDecodeError> delivery = ParseDeliverPdu(octets.Value(), Message);
        if (!delivery)
            return TStoredUnit::Malformed;
        Message = std::move(delivery).Value();
        return TStoredUnit::Delivery;
    }
    Message.Kind = TSmsKind::StatusReport;
    const TResult<TStatusReport, TDecodeError> report = ParseStatusReportPdu(octets.Value());
    if (report)
        Message.Report = report.Value();
    if (TResult<TSmsMessage, TDecodeError> delivery = ParseDeliverPdu(octets.Value(), Message))
        Message = std::move(delivery).Value();
    else
        Message.ReadsAsDelivery = false;
    return report ? TStoredUnit::Report : TStoredUnit::MalformedReport;
}
