#pragma once
#include <string>

// The event lines of a send through a route's phone, the same from every sender. Port is the
// phone's port number, Via " to phone NUMBER via SMSC NUMBER"; texts in the 8-bit code page.

// "Send SMS message from phone on serial port COM1 to phone ... via SMSC ...: TEXT, sms parts 2"
std::string SentReport(const std::string& Port, const std::string& Via, const std::string& Text8, int Parts);
// The phone did not answer: "Can not connect to phone (or phone not responding) ..."
std::string NoLinkReport(const std::string& Port, const std::string& PhoneError);
// The phone or the network refused: "Can not send SMS message from phone on serial port ..."
std::string RefusedReport(const std::string& Port, const std::string& Via, const std::string& PhoneError);
// " to phone NUMBER via SMSC NUMBER"
std::string ViaText(const std::string& Number, const std::string& Smsc);
