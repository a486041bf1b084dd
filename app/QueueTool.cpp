/*
 * Carries out one queue command from the command line: it parses the words, opens the message
 * store, and enqueues, lists or looks up messages there. RunQueueTool drives it in that order, so
 * a usage error ends the command before any store is opened. ParseWords passes its findings on in
 * a TQueueWords, which Run only reads. Results go to Out and complaints to Err, and the exit
 * status tells a usage error (2) from a refusal or failure (1).
 */
#include "app/QueueTool.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "app/CheckDirectory.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "sms/SendInput.h"
#include "storage/SettingsFile.h"
#include "storage/SettingsKeys.h"
#include "store/MessageText.h"
#include "store/open/OpenStore.h"
#include "text/PositiveDecimal.h"

namespace {

constexpr const char* SettingsFileName = "qarn.cfg";
constexpr int DefaultListLimit = 50;
constexpr int64_t MaxListLimit = 1'000'000;

// A usage error's text, or what the words ask for.
struct TQueueWords {
    // Empty when the words parsed; otherwise the remaining fields mean nothing.
    std::string Error;
    TNewMessage Message;
    TMessageFilter Filter;
    int64_t Id = 0;
    std::optional<int64_t> ValidForSeconds; // send: not sent after this long
};

// Starts from fresh words, so nothing parsed before the error travels on with it.
TQueueWords Usage(std::string Error)
{
    TQueueWords words;
    words.Error = std::move(Error);
    return words;
}

// Also decides which options an action knows: ParseWords reports whatever is refused here as
// unknown, so "send --limit 5" fails on --limit. The valueless --report has to be handled before
// this is asked.
bool TakesValue(TQueueAction Action, const std::string& Option)
{
    return (Action == TQueueAction::Send && (Option == "--priority" || Option == "--valid-for")) ||
           (Action == TQueueAction::Messages && (Option == "--state" || Option == "--limit"));
}

// Applies an option that takes a value; the usage error, empty when Value suits it.
std::string ApplyOption(TQueueWords& Parsed, const std::string& Option, const std::string& Value)
{
    if (Option == "--state") {
        Parsed.Filter.State = MessageStateFromName(Value);
        return Parsed.Filter.State ? "" : "unknown state '" + Value + "'";
    }
    const std::optional<int64_t> number = PositiveDecimal(Value);
    if (Option == "--limit") {
        // Capped while still 64 bits wide, so 5000000000 becomes 1000000 instead of being cut down
        // to an int. The 0 for an unreadable value is never used, because the error goes back with
        // it.
        Parsed.Filter.Limit = static_cast<int>(std::min<int64_t>(number.value_or(0), MaxListLimit));
        return number ? "" : "invalid limit '" + Value + "'";
    }
    if (Option == "--valid-for") {
        Parsed.ValidForSeconds = number;
        return number ? "" : "invalid validity '" + Value + "'";
    }
    int priority = 0;
    // Unlike the other numbers, a priority may be negative. from_chars stops at the first
    // character that doesn't fit, so the end is compared too: "-3" passes, while "5x", "+3", an
    // empty value and one too large for an int are refused.
    const auto [end, error] = std::from_chars(Value.data(), Value.data() + Value.size(), priority);
    Parsed.Message.Priority = priority;
    return error == std::errc() && end == Value.data() + Value.size() ? "" : "invalid priority '" + Value + "'";
}

// The options of Action, then its operands; the first word that is no option ends them.
TQueueWords ParseWords(TQueueAction Action, const std::vector<std::string>& Words)
{
    TQueueWords parsed;
    parsed.Filter.Limit = DefaultListLimit;
    size_t i = 0;
    // An option given twice keeps its last value. A lone "-" counts as an option here and is
    // refused as unknown.
    for (; i < Words.size() && Words[i].starts_with('-'); ++i) {
        const std::string& word = Words[i];
        // Skipped itself, so that an operand after it may begin with "-", as in "send -- 123 -5".
        if (word == "--") {
            ++i;
            break;
        }
        if (Action == TQueueAction::Send && word == "--report") {
            parsed.Message.Report = true;
            continue;
        }
        if (!TakesValue(Action, word))
            return Usage("unknown option '" + word + "'");
        // Must precede the ++i below, which reads the next word unchecked. That word is the value
        // even when it begins with "-", so "--priority -1" works.
        if (i + 1 == Words.size())
            return Usage("option '" + word + "' needs a value");
        const std::string error = ApplyOption(parsed, word, Words[++i]);
        if (!error.empty())
            return Usage(error);
    }
    const std::vector<std::string> operands(Words.begin() + static_cast<std::ptrdiff_t>(i), Words.end());
    const size_t wanted = Action == TQueueAction::Send ? 2 : Action == TQueueAction::Message ? 1 : 0;
    // The count must match exactly, so a text with spaces has to arrive as one quoted word.
    if (operands.size() != wanted)
        return Usage(std::string(QueueActionName(Action)) + " takes " +
                     (wanted == 2 ? "NUMBER TEXT" : wanted == 1 ? "one ID" : "no operands"));
    if (Action == TQueueAction::Send) {
        // Only the number loses its surrounding blanks; the text is kept as typed.
        parsed.Message.Number = Trimmed(operands[0]);
        parsed.Message.Text = operands[1];
    }
    if (Action == TQueueAction::Message) {
        const std::optional<int64_t> id = PositiveDecimal(operands[0]);
        if (!id)
            return Usage("invalid message id '" + operands[0] + "'");
        parsed.Id = *id;
    }
    return parsed;
}

// The store as start-up opens it: StoreUrl of the settings, or the SQLite file in the data
// directory (DataPath of the settings, the program directory standing in for one that cannot
// be used).
std::unique_ptr<TMessageStore> OpenStoreOf(const std::string& ProgramDir)
{
    // ProgramDir has to end with "/", since names are appended to it directly. The default path
    // stays in force when there is no settings file or it has no DataPath.
    std::string path = ProgramDir + Settings::DataPathDefault;
    std::string url;
    const std::string settings = ProgramDir + SettingsFileName;
    if (FileExists(settings)) {
        TSettingsFile file(settings);
        path = file.ReadString(Settings::DataPath, path);
        url = file.ReadString(Settings::StoreUrl, "");
    }
    // Must come before the store is opened, because it settles which directory path names.
    CheckDirectory(path, ProgramDir, ProcessTestId());
    return OpenMessageStore(path, url);
}

// Returns the exit status. Store failures leave as exceptions, which RunQueueTool turns into
// status 1.
int Run(TQueueAction Action, const TQueueWords& Words, TMessageStore& Store, std::ostream& Out, std::ostream& Err)
{
    switch (Action) {
    case TQueueAction::Send: {
        // Checked before Enqueue, so a refused message leaves no trace in the store.
        if (const TResult<void, std::string> checked = CheckSendInput(Words.Message.Number, Words.Message.Text);
            !checked) {
            Err << "qarn: " << checked.Error() << "\n";
            return 1;
        }
        // One clock reading serves both the enqueue time and the validity: "--valid-for 60" ends
        // exactly 60000 ms after the time the message was queued.
        const int64_t now = NowMs();
        TNewMessage message = Words.Message;
        if (Words.ValidForSeconds)
            message.ValidUntilMs = now + *Words.ValidForSeconds * 1000;
        Out << Store.Enqueue({message}, now)[0] << "\n";
        return 0;
    }
    case TQueueAction::Messages:
        for (const TStoredMessage& message : Store.List(Words.Filter))
            Out << MessageLine(message) << "\n";
        // An empty list prints nothing and still counts as done, unlike an id that isn't found.
        return 0;
    case TQueueAction::Message: {
        const std::optional<TMessageDetail> found = Store.Find(Words.Id);
        if (!found) {
            Err << "qarn: no message " << Words.Id << "\n";
            return 1;
        }
        Out << MessageDetailText(*found);
        return 0;
    }
    }
    return 2;
}

} // namespace

const char* QueueActionName(TQueueAction Action)
{
    switch (Action) {
    case TQueueAction::Send: return "send";
    case TQueueAction::Messages: return "messages";
    case TQueueAction::Message: return "message";
    }
    return "?";
}

int RunQueueTool(TQueueAction Action, const std::string& HomeDir, const std::vector<std::string>& Words,
                 std::ostream& Out, std::ostream& Err)
{
    const TQueueWords parsed = ParseWords(Action, Words);
    if (!parsed.Error.empty()) {
        Err << "qarn: " << parsed.Error << "\nTry 'qarn --help'.\n";
        return 2;
    }
    // Parsing stays outside the trap; opening the store and running the action are inside, so
    // either failing ends in a message and status 1.
    try {
        const auto store = OpenStoreOf(HomeDir);
        return Run(Action, parsed, *store, Out, Err);
    } catch (const std::exception& error) {
        Err << "qarn: " << error.what() << "\n";
        return 1;
    }
}
