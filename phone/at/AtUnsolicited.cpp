#include "phone/at/AtUnsolicited.h"

#include <utility>

#include "phone/at/AtReply.h"
#include "phone/at/AtWire.h"

const char* UnsolicitedName(TUnsolicited Kind)
{
    switch (Kind) {
    case TUnsolicited::None: return "none";
    case TUnsolicited::NewMessage: return "new message";
    case TUnsolicited::Registration: return "registration";
    case TUnsolicited::SignalLevel: return "signal level";
    case TUnsolicited::Ring: return "ring";
    case TUnsolicited::StatusReport: return "status report";
    }
    return "?";
}

namespace {

// The "+CREG?" answer starts with the report mode and then the status, "2,1,...": a line
// with one field, or a quoted second field, is the report of a change.
bool IsRegistrationChange(std::string_view Fields)
{
    const size_t comma = Fields.find(',');
    return comma == std::string_view::npos || Fields.substr(comma + 1).starts_with('"');
}

} // namespace

TUnsolicited ClassifyLine(std::string_view Line)
{
    if (Line.starts_with(AtWire::NewMessage))
        return TUnsolicited::NewMessage;
    if (Line.starts_with(AtWire::SignalLevel))
        return TUnsolicited::SignalLevel;
    if (Line == AtWire::Ring)
        return TUnsolicited::Ring;
    if (Line.starts_with(AtWire::StatusReport))
        return TUnsolicited::StatusReport;
    if (Line.starts_with(AtWire::RegistrationChange)) {
        std::string_view fields = Line.substr(std::string_view(AtWire::RegistrationChange).size());
        while (fields.starts_with(' '))
            fields.remove_prefix(1);
        if (IsRegistrationChange(fields))
            return TUnsolicited::Registration;
    }
    return TUnsolicited::None;
}

std::string TUnsolicitedFilter::Feed(uint8_t Byte)
{
    if (Byte == AtWire::Lf)
        return {};
    std::string line;
    if (Byte != AtWire::Cr) {
        Line += static_cast<char>(Byte);
        // A line without end goes on whole, so the reader's own limit ends the exchange.
        if (Line.size() >= TAtReplyReader::MaxStored)
            line.swap(Line);
        return line;
    }
    line.swap(Line);
    if (line.empty()) {
        ++HeldEmpty;
        return {};
    }
    if (UnitLineNext) {
        UnitLineNext = false;
        ReportUnits.push_back(std::move(line));
        return {};
    }
    const TUnsolicited kind = ClassifyLine(line);
    if (kind != TUnsolicited::None) {
        // Sent as CR LF, the line, CR LF: the empty line before it goes with it.
        HeldEmpty = HeldEmpty > 0 ? HeldEmpty - 1 : 0;
        UnitLineNext = kind == TUnsolicited::StatusReport;
        return {};
    }
    std::string kept(static_cast<size_t>(HeldEmpty), AtWire::Cr);
    HeldEmpty = 0;
    return kept + line + AtWire::Cr;
}

std::vector<std::string> TUnsolicitedFilter::TakeReportUnits()
{
    return std::exchange(ReportUnits, {});
}
