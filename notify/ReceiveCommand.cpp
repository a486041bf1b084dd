/*
 * Turns a setting and a received message into a child-process run, and the run's result into one
 * line of event text. CommandWords makes the argument list, ReceiveCommandRun adds the
 * environment, input and time limit, and ReceiveCommandOutcome words the ending afterwards.
 * Nothing here starts a process or keeps state between calls.
 */
#include "notify/ReceiveCommand.h"

#include "notify/EventPayload.h"
#include "store/MomentText.h"

namespace {

constexpr int ShownLines = 3;
constexpr const char* LineJoint = " | ";

// The first ShownLines lines of Output, joined on one line; nothing for none.
std::string FirstLines(const std::string& Output)
{
    std::string shown;
    size_t at = 0;
    // Output "a\r\nb\n" gives ": a | b": the carriage return is dropped, and the final line break
    // starts no third line.
    for (int n = 0; n < ShownLines && at < Output.size(); ++n) {
        size_t end = Output.find('\n', at);
        if (end == std::string::npos)
            end = Output.size();
        std::string line = Output.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        shown += (n ? LineJoint : "") + line;
        at = end + 1;
    }
    return shown.empty() ? "" : ": " + shown;
}

} // namespace

std::vector<std::string> CommandWords(std::string_view Setting)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < Setting.size()) {
        const size_t start = Setting.find_first_not_of(" \t", at);
        if (start == std::string_view::npos)
            break;
        // find_first_of gives npos for a word that ends the setting, which min cuts to the
        // setting's length.
        const size_t end = std::min(Setting.find_first_of(" \t", start), Setting.size());
        words.emplace_back(Setting.substr(start, end - start));
        at = end;
    }
    return words;
}

TChildRun ReceiveCommandRun(const std::vector<std::string>& Words, const TMessageDetail& Detail, int TimeLimitMs)
{
    const TStoredMessage& m = Detail.Message;
    TChildRun run;
    run.Argv = Words;
    // QARN_TIME is the centre's time, or the record's creation time when the message has none.
    run.Environment = {"QARN_FROM=" + m.Number, "QARN_TEXT=" + m.Text, "QARN_ID=" + std::to_string(m.Id),
                       "QARN_ROUTE=" + std::to_string(m.Route), "QARN_TIME=" + MomentText(m.CentreMs.value_or(m.CreatedMs))};
    run.Input = JsonText(ReceivedMessageJson(Detail)) + "\n";
    run.TimeLimitMs = TimeLimitMs;
    return run;
}

std::string ReceiveCommandOutcome(int64_t MessageId, const TChildResult& Result, int TimeLimitMs)
{
    const std::string stem = "Receive command for message " + std::to_string(MessageId);
    switch (Result.End) {
    case TChildEnd::Exited:
        return stem + " ended with status " + std::to_string(Result.Status) + FirstLines(Result.Output);
    case TChildEnd::Signalled:
        return stem + " ended by signal " + std::to_string(Result.Status) + FirstLines(Result.Output);
    case TChildEnd::TimedOut:
        // Whole seconds, rounded down: a limit of 2500 ms reads "2 s".
        return stem + " was stopped after " + std::to_string(TimeLimitMs / 1000) + " s" + FirstLines(Result.Output);
    case TChildEnd::NotStarted:
        return stem + " could not start: " + Result.Error;
    }
    return stem;
}
