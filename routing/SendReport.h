#pragma once
#include <optional>
#include <string>

#include "phone/PhoneResult.h"

class TPhone;
struct TOutgoingText;

// Reports the outcome of a send through Phone with the line every sender uses, and gives that
// line (8-bit); results without a line of their own are not reported and give nothing.
// Ok, kind 20: "Send SMS message from phone on serial port COM1 to phone <number> via SMSC
// <smsc>: <text><Origin>, sms parts <n>", Origin naming where a text without an address of
// its own came from. NoLink and Timeout, kind 22: "Can not connect to phone (or phone not
// responding) on serial port COM1, phone error code <e>". SubmitFailed, kind 22: "Can not send
// SMS message from phone on serial port COM1 to phone <number> via SMSC <smsc>, phone error
// code <e>".
std::optional<std::string> ReportSend(const TPhone& Phone, const TOutgoingText& Sms, TPhoneResult Result,
                                      const std::string& Origin);
