// Command-line face of the SMS codec, for the end-to-end test against an independent decoder.
//
//   qarn-pdu-tool submit SMSC NUMBER CODING CLASS UDH-HEX VALIDITY TEXT-UTF8
//       CODING 0 8-bit, 1 7-bit, 2 UCS2; UDH-HEX "-" for none (its kind is read from it).
//       Prints the unit as hex, a blank, and the octets of its SMS-centre field.
//   qarn-pdu-tool deliver HEX
//       Prints the parsed record as NAME=VALUE lines (texts in UTF-8), or exits 1 when refused.
//   qarn-pdu-tool report HEX
//       Prints the status report's fields as NAME=VALUE lines, or exits 1 when refused.
#include <cstdio>
#include <iostream>
#include <string>

#include "sms/SmsPdu.h"
#include "sms/StatusReport.h"
#include "text/Cp1251.h"

namespace {

int Submit(char** Arg)
{
    TSmsMessage m;
    m.Destination = Arg[1];
    m.Coding = static_cast<TSmsCoding>(std::stoi(Arg[2]));
    m.MessageClass = std::stoi(Arg[3]);
    const std::string udh = Arg[4];
    if (udh != "-") {
        const TResult<std::vector<uint8_t>, TDecodeError> read = HexToOctets(udh);
        if (!read || read.Value().empty())
            return 2;
        const std::vector<uint8_t>& header = read.Value();
        std::copy(header.begin(), header.end(), m.Udh.begin());
        const uint8_t iei = header.size() > 1 ? header[1] : 0xFF;
        m.UdhKind = iei == 0 ? TUdhKind::Concatenation : iei == 5 ? TUdhKind::PortAddressing : TUdhKind::Other;
    }
    m.Validity = std::stoi(Arg[5]);
    m.Text = Utf8ToWide(Arg[6]);
    const TSubmitPdu pdu = BuildSubmitPdu(m, Arg[0]);
    std::cout << OctetsToHex(pdu.Octets) << ' ' << pdu.SmscOctets << '\n';
    return 0;
}

int Deliver(const char* Hex)
{
    const TResult<TSmsMessage, TDecodeError> read = DecodeHexPdu(Hex);
    if (!read)
        return 1;
    const TSmsMessage& m = read.Value();
    std::cout << "centre=" << m.SmscNumber << '\n'
              << "sender=" << m.Sender << '\n'
              << "coding=" << static_cast<int>(m.Coding) << '\n'
              << "time=" << m.Time << '\n'
              << "zone=" << m.TimeZone << '\n'
              << "udhkind=" << static_cast<int>(m.UdhKind) << '\n'
              << "udh=" << OctetsToHex(std::span(m.Udh).first(m.UdhKind == TUdhKind::None ? 0 : m.Udh[0] + 1)) << '\n'
              << "text=" << OctetsToHex(EncodeUcs2(m.Text)) << '\n';
    return 0;
}

int Report(const char* Hex)
{
    const TResult<TStatusReport, TDecodeError> read = DecodeHexReport(Hex);
    if (!read)
        return 1;
    const TStatusReport& r = read.Value();
    std::cout << "reference=" << r.Reference << '\n'
              << "recipient=" << r.Recipient << '\n'
              << "status=" << int{r.Status} << '\n'
              << "outcome=" << ReportOutcomeName(ReportOutcomeOf(r.Status)) << '\n'
              << "centre_time=" << r.CentreTime << ' ' << r.CentreZone << '\n'
              << "discharge_time=" << r.DischargeTime << ' ' << r.DischargeZone << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "submit" && argc == 9)
        return Submit(argv + 2);
    if (command == "deliver" && argc == 3)
        return Deliver(argv[2]);
    if (command == "report" && argc == 3)
        return Report(argv[2]);
    std::fputs("usage: qarn-pdu-tool submit SMSC NUMBER CODING CLASS UDH-HEX VALIDITY TEXT-UTF8\n"
               "       qarn-pdu-tool deliver HEX\n"
               "       qarn-pdu-tool report HEX\n",
               stderr);
    return 2;
}
