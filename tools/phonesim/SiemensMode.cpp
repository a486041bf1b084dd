#include "SiemensMode.h"

#include <cctype>
#include <chrono>
#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "sms/SmsPdu.h"

namespace {

int64_t MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}


constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char CtrlZ = '\x1A';
constexpr char Esc = '\x1B'; // cancels a unit being typed

constexpr char Ok[] = "\r\nOK\r\n";
constexpr char Error[] = "\r\nERROR\r\n";
constexpr char Prompt[] = "\r\n> ";
constexpr int InvalidPdu = 304; // +CMS ERROR: the unit does not match its announced length
constexpr int OperationNotAllowed = 302; // +CMS ERROR: in text mode, a unit or a list by number
constexpr int OperationNotSupported = 303; // +CMS ERROR: +CNMI of a phone that keeps its reports
constexpr char TypeOnlyCentre[] = "0100"; // the centre field the generic modem refuses

std::string Upper(std::string Text)
{
    for (char& c : Text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Text;
}

// Adds the closing OK to an information line such as "+CSQ: 17,99"; an error line is itself the
// final result and goes alone.
std::string InfoReply(const std::string& Text)
{
    if (Text.empty())
        return Ok;
    if (Text == "ERROR" || Text.starts_with("+CME ERROR") || Text.starts_with("+CMS ERROR"))
        return "\r\n" + Text + "\r\n";
    return "\r\n" + Text + "\r\n" + Ok;
}

std::string CmsError(int Code)
{
    return "\r\n+CMS ERROR: " + std::to_string(Code) + "\r\n";
}

// The length a phone lists and a submit announces: the unit's octets after the SMS-centre
// field (its length octet and the octets it counts); absent for text that is not hex.
std::optional<int> TpduLength(const std::string& Hex)
{
    const TResult<std::vector<uint8_t>, TDecodeError> octets = HexToOctets(Hex);
    if (!octets || octets.Value().empty())
        return std::nullopt;
    return static_cast<int>(octets.Value().size()) - octets.Value()[0] - 1;
}

bool ParseNumber(std::string_view Text, int& Value)
{
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return !Text.empty() && error == std::errc() && end == Text.data() + Text.size();
}

} // namespace

// Generic must stay declared before PduMode and ReadStorage, since members are initialised in
// declaration order and both are derived from it. Options, line and mailbox are held by reference
// and must outlive the phone.
TSiemensPhone::TSiemensPhone(const TSimOptions& SimOptions, TSimLine& SimLine, TMailbox& SimMailbox)
    : Options(SimOptions), Line(SimLine), Mailbox(SimMailbox), Stamps(SimOptions.Stamps),
      Generic(SimOptions.Modem == "generic"), PduMode(!Generic), ReadStorage(Generic ? "ME" : "SM"),
      Card(SimOptions.Pin, SimOptions.SimReadyAfterMs), Noise(SimOptions.UnsolicitedMs, SimOptions.Seed)
{
    ReportStatusOf(SimOptions.Reports, ReportStatus);
}

int TSiemensPhone::WaitMs() const
{
    // The noise's wait is the ceiling; a report due sooner shortens it, down to 0 when overdue.
    return Reports.WaitMs(MonotonicMs(), Noise.WaitMs(SimPollMs));
}

// Resets what belongs to one opening of the line. The message reference, the count of CMS
// refusals, HungOnce and the queued reports carry over, so a report can still come after a reopen.
void TSiemensPhone::Restart()
{
    EchoOn = true;
    TakingUnit = false;
    Pending.clear();
    PduMode = !Generic;
    ReadStorage = Generic ? "ME" : "SM";
    Commands = 0;
    Hung = false;
    Card.Restart();
}

void TSiemensPhone::Idle()
{
    if (Hung || Options.Silent)
        return;
    if (const std::string line = Noise.Due(); !line.empty())
        Line.Echo(line);
    // Take removes what it returns, so a report is delivered once. Its hex starts with an empty
    // centre field of one octet, hence the minus 1: 52 digits announce 25.
    for (const std::string& report : Reports.Take(MonotonicMs())) {
        if (Options.Cds)
            Line.Echo("\r\n+CDS: " + std::to_string(report.size() / 2 - 1) + "\r\n" + report + "\r\n");
        else
            Mailbox.Store(report);
    }
}

void TSiemensPhone::Reply(const std::string& Bytes)
{
    Line.Reply(Noise.Into(Bytes));
}

void TSiemensPhone::Feed(std::string_view Bytes)
{
    if (Options.Silent || Hung)
        return;
    // Read before the echo, because a paced echo sleeps: 96 bytes at 9600 baud would make the
    // stamp 100 ms late.
    const TSubmitStamps::TClock::time_point arrived = TSubmitStamps::TClock::now();
    if (EchoOn)
        Line.Echo(Bytes);
    for (char c : Bytes) {
        // TakingUnit and Pending survive between calls, so a unit or a command may arrive in
        // pieces. Line breaks inside a unit are dropped.
        if (TakingUnit) {
            if (c == CtrlZ) {
                TakingUnit = false;
                Reply(FinishSubmit());
            } else if (c == Esc) {
                TakingUnit = false;
                Pending.clear();
                Reply(Ok);
            } else if (c != Cr && c != Lf) {
                Pending += c;
            }
        } else if (c == Cr) {
            // Pending is emptied before the command runs, since "+CMGS=" makes the bytes that
            // follow collect there as the unit.
            std::string line;
            line.swap(Pending);
            RunCommand(line);
        } else if (c != Lf) {
            if (Pending.empty())
                LineStarted = arrived;
            Pending += c;
        }
    }
}

void TSiemensPhone::RunCommand(const std::string& Text)
{
    // Upper case lets commands match the keys of --answer and --ignore, which the option parser
    // raises too. For the PIN, the original text is cut after the 8 characters of "AT+CPIN=".
    const std::string upper = Upper(Text);
    // Blank lines (the CR after a unit's Ctrl-Z) and line noise get no answer.
    if (!upper.starts_with("AT"))
        return;
    // The PIN keeps its letters' case.
    const std::string command = upper.starts_with("AT+CPIN=") ? "+CPIN=" + Text.substr(8) : upper.substr(2);
    if (Options.Ignored.count(command))
        return;
    // With HangAfter 2 the third command finds Commands at 2 and gets no answer; 0 hangs on the
    // first. Ignored commands returned above and are not counted.
    if (Options.HangAfter >= 0 && !HungOnce && Commands >= Options.HangAfter) {
        std::printf("hung after %d commands\n", Commands);
        std::fflush(stdout);
        Hung = HungOnce = true;
        return;
    }
    ++Commands;
    // With the SIM locked or in text mode, a submit goes on to Answer and starts no unit.
    if (command.starts_with("+CMGS=") && !Card.Locked() && PduMode) {
        if (!ParseNumber(std::string_view(command).substr(6), AnnouncedLength)) {
            Reply(Error);
            return;
        }
        TakingUnit = true;
        Stamps.Stamp(LineStarted);
        if (!Options.NoPrompt)
            Reply(Prompt);
        return;
    }
    Reply(Answer(command));
}

std::string TSiemensPhone::Answer(const std::string& Command)
{
    // Preset answers come first and so override even the SIM lock.
    if (const auto answer = Options.Answers.find(Command); answer != Options.Answers.end())
        return InfoReply(answer->second);
    if (Command.empty())
        return Ok;
    if (Command == "E0" || Command == "E1" || Command == "E") {
        EchoOn = Command != "E0";
        return Ok;
    }
    if (Command == "+CGMI")
        return InfoReply(Generic ? "GENERIC" : "SIEMENS");
    if (Command == "+CGMM")
        return InfoReply(Generic ? "USB MODEM" : "S45");
    if (Command == "+CGMR")
        return InfoReply(Generic ? "1.0" : "21");
    if (Command.starts_with("+CPIN"))
        return InfoReply(Card.Answer(Command));
    // Commands handled above this test work with the SIM locked; those below need it open.
    if (Card.Locked())
        return InfoReply("+CME ERROR: 11"); // SIM PIN required
    if (Generic)
        if (std::string answer = GenericAnswer(Command); !answer.empty())
            return answer;
    if (Command == "+CREG?")
        return InfoReply("+CREG: 2,1,\"00C3\",\"1A2B\"");
    if (Command == "+COPS?")
        return InfoReply("+COPS: 0,2,\"25001\"");
    if (Command == "+CSQ")
        return InfoReply("+CSQ: 17,99");
    if (Command == "+CBC")
        return InfoReply("+CBC: 0,85");
    if (Command == "+CMGF=0")
        return Ok;
    // A phone that sends its reports as "+CDS:" lines takes the indication settings; one
    // that stores them refuses.
    if (Command.starts_with("+CNMI="))
        return Options.Cds ? Ok : CmsError(OperationNotSupported);
    if (Command == "+CMGL=4")
        return ListMessages();
    int location = 0;
    if (Command.starts_with("+CMGD=") && ParseNumber(std::string_view(Command).substr(6), location)) {
        if (InSimStorage())
            Mailbox.Delete(location);
        return Ok;
    }
    return Error;
}

// What the generic modem answers otherwise than the old family; empty for the same answer.
std::string TSiemensPhone::GenericAnswer(const std::string& Command)
{
    if (Command == "+CMGF=0" || Command == "+CMGF=1") {
        PduMode = Command == "+CMGF=0";
        return Ok;
    }
    if (!PduMode && (Command == "+CMGL=4" || Command.starts_with("+CMGS=")))
        return CmsError(OperationNotAllowed);
    const std::string stored = std::to_string(Mailbox.List().size());
    if (Command == "+CPMS?")
        return InfoReply("+CPMS: \"" + ReadStorage + "\",0,23,\"" + ReadStorage + "\",0,23,\"SM\"," + stored + ",20");
    if (Command.starts_with("+CPMS=\"")) {
        // Takes the name between the first quotes: in +CPMS="SM","SM" the closing quote is at 9,
        // so 2 characters from 7.
        ReadStorage = Command.substr(7, Command.find('"', 7) - 7);
        return InfoReply("+CPMS: " + stored + ",20," + stored + ",20," + stored + ",20");
    }
    if (Command == "+CREG?")
        return InfoReply("+CREG: 0,1");
    return {};
}

// "+CMGL: 1,0,,24" CR LF and the unit, for every stored message, then OK.
std::string TSiemensPhone::ListMessages()
{
    if (!InSimStorage())
        return Ok;
    std::string reply;
    for (const TMailbox::TStored& message : Mailbox.List())
        reply += "\r\n+CMGL: " + std::to_string(message.Location) + ",0,," +
                 std::to_string(TpduLength(message.Hex).value_or(static_cast<int>(message.Hex.size() / 2))) + "\r\n" + message.Hex;
    // An entry starts with CR LF but does not end with one, so the last unit needs it; an empty
    // list gives a bare OK.
    if (!reply.empty())
        reply += "\r\n";
    return reply + Ok;
}

std::string TSiemensPhone::FinishSubmit()
{
    std::string unit;
    unit.swap(Pending);
    // A unit that is not hex has no length, and an absent value differs from any number, so it is
    // refused here too. A refusal here or below returns before Mailbox.Submit, so the unit is not
    // handed on and uses up no reference.
    if (TpduLength(unit) != AnnouncedLength || (Generic && unit.starts_with(TypeOnlyCentre)))
        return CmsError(InvalidPdu);
    if (Options.SubmitError)
        return Error;
    // With CmsErrorSubmits 2 the first two units that get this far are refused and the third goes
    // on; a negative value refuses them all.
    if (Options.CmsError >= 0 && (Options.CmsErrorSubmits < 0 || CmsRefusals < Options.CmsErrorSubmits)) {
        ++CmsRefusals;
        return CmsError(Options.CmsError);
    }
    if (const auto answer = Options.Answers.find("+CMGS"); answer != Options.Answers.end())
        return InfoReply(answer->second);
    Mailbox.Submit(unit);
    // Runs from 1 to 255 and then starts at 1 again, so it fits the single octet the report has
    // for it.
    Reference = Reference % 255 + 1;
    if (ReportStatus >= 0)
        if (std::string report = StatusReportUnit(unit, Reference, static_cast<uint8_t>(ReportStatus), std::time(nullptr));
            !report.empty())
            Reports.Add(MonotonicMs() + Options.ReportDelayMs, std::move(report));
    return "\r\n+CMGS: " + std::to_string(Reference) + "\r\n" + Ok;
}

int RunSiemens(const TSimOptions& Options, TSimLine& Line, TMailbox& Mailbox, const std::atomic<bool>& Stop)
{
    TSiemensPhone phone(Options, Line, Mailbox);
    while (!Stop.load()) {
        const std::string bytes = Line.Receive(phone.WaitMs());
        // Restart comes before Feed because it clears Pending; the other way round, the start of
        // the new session's first command could be lost.
        if (Line.Reopened())
            phone.Restart();
        if (!bytes.empty())
            phone.Feed(bytes);
        phone.Idle();
    }
    return 0;
}
