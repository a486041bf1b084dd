/*
 * Builds the event lines of a send by joining fixed wording with the caller's values exactly as
 * given. SentReport and RefusedReport set Via straight after the port number, so the blank that
 * ViaText puts in front is what separates the two.
 */
#include "routing/SendReports.h"

std::string SentReport(const std::string& Port, const std::string& Via, const std::string& Text8, int Parts)
{
    return "Send SMS message from phone on serial port COM" + Port + Via + ": " + Text8 + ", sms parts " +
           std::to_string(Parts);
}

std::string NoLinkReport(const std::string& Port, const std::string& PhoneError)
{
    return "Can not connect to phone (or phone not responding) on serial port COM" + Port + ", phone error code " +
           PhoneError;
}

std::string RefusedReport(const std::string& Port, const std::string& Via, const std::string& PhoneError)
{
    return "Can not send SMS message from phone on serial port COM" + Port + Via + ", phone error code " +
           PhoneError;
}

std::string ViaText(const std::string& Number, const std::string& Smsc)
{
    return " to phone " + Number + " via SMSC " + Smsc;
}
