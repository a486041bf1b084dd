#pragma once
#include <string_view>

#include "sms/SmsMessage.h"

// A unit a phone lists among its stored messages: an SMS-DELIVER, or an SMS-STATUS-REPORT the
// phone stored itself. Pure.

enum class TStoredUnit {
    Delivery,        // a received message
    Report,          // a status report that reads whole
    MalformedReport, // a status report cut short or malformed
    Malformed,       // neither: not hex, or a delivery that does not read
};
const char* StoredUnitName(TStoredUnit Unit);

// Reads the unit's hex text (SMS-centre field first) into Message: UnitHex, Kind (Received or
// StatusReport), Location untouched; a delivery's fields as ParseDeliverPdu gives them; a
// report's Report and ReadsAsDelivery, with the delivery fields when it reads as one.
TStoredUnit ReadStoredUnit(std::string_view Hex, TSmsMessage& Message);
