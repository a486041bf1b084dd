/*
 * Adds, lists and removes API tokens kept as entries of the settings file. RunTokenTool parses all
 * the words first, and only a valid command gets as far as the directory check, the settings file
 * and Run. Results go to Out and messages to Err, so a script can capture a new token by itself.
 */
#include "app/TokenTool.h"

#include <array>
#include <optional>

#include "api/TokenSetting.h"
#include "auth/ApiToken.h"
#include "platform/FileSystem.h"
#include "platform/RandomBytes.h"
#include "storage/SettingsFile.h"
#include "storage/StorageError.h"

namespace {

constexpr int StatusDone = 0;
constexpr int StatusFailed = 1;
constexpr int StatusUsage = 2;
constexpr const char* SettingsFileName = "qarn.cfg";
constexpr const char* UsageText = "usage: qarn [--home DIR] token add NAME [--rate N/min] | list | remove NAME\n";

// The parsed command. When Error is not empty the other fields carry no meaning; PerMinute 0 is a
// token without a rate limit, listed as "unlimited".
struct TTokenWords {
    TTokenAction Action = TTokenAction::List;
    std::string Name;
    int PerMinute = 0;
    std::string Error; // a usage error
};

std::optional<TTokenAction> ActionOf(const std::string& Word)
{
    // Compares with TokenActionName, so the words accepted and the words shown in messages cannot
    // drift apart. A new action has to be added to this list as well.
    for (const TTokenAction action : {TTokenAction::Add, TTokenAction::List, TTokenAction::Remove})
        if (Word == TokenActionName(action))
            return action;
    return std::nullopt;
}

TTokenWords Usage(std::string Error)
{
    TTokenWords words;
    words.Error = std::move(Error);
    return words;
}

TTokenWords ParseWords(const std::vector<std::string>& Words)
{
    if (Words.empty())
        return Usage("token needs add, list or remove");
    const std::optional<TTokenAction> action = ActionOf(Words[0]);
    if (!action)
        return Usage("unknown token command '" + Words[0] + "'");
    TTokenWords parsed;
    parsed.Action = *action;
    std::vector<std::string> operands;
    for (size_t i = 1; i < Words.size(); ++i) {
        // An option for add only; after list or remove the same word is an ordinary operand. It
        // may stand before or after NAME, and a second --rate replaces the first.
        if (*action == TTokenAction::Add && Words[i] == "--rate") {
            // The bound check comes first, so a --rate at the very end is refused like an
            // unreadable rate instead of reading past the words.
            const std::optional<int> rate = i + 1 < Words.size() ? ParseTokenRate(Words[i + 1]) : std::nullopt;
            if (!rate)
                return Usage("--rate needs N/min, N from 1 to 1000000");
            parsed.PerMinute = *rate;
            // Steps over the rate just read: "add x --rate 60/min" leaves x as the only operand.
            ++i;
        } else {
            operands.push_back(Words[i]);
        }
    }
    const size_t wanted = *action == TTokenAction::List ? 0 : 1;
    if (operands.size() != wanted)
        return Usage(std::string("token ") + TokenActionName(*action) + (wanted ? " takes one NAME" : " takes no operands"));
    if (wanted) {
        parsed.Name = operands[0];
        // Checked before the name is made into a settings key.
        if (!IsTokenName(parsed.Name))
            return Usage("a token's name is 1 to 64 of A-Z a-z 0-9 . _ -");
    }
    return parsed;
}

int Add(TSettingsFile& Config, const TTokenWords& Words, std::ostream& Out, std::ostream& Err)
{
    std::string stored;
    // add does not replace a token: a taken name is refused before any random bytes are drawn.
    if (Config.Lookup(TokenSettingKey(Words.Name), stored)) {
        Err << "qarn: there is a token " << Words.Name << " already; remove it first\n";
        return StatusFailed;
    }
    std::array<uint8_t, ApiTokenBytes> random{};
    if (const TStatus filled = FillRandomBytes(random.data(), random.size()); !filled) {
        Err << "qarn: no random bytes: " << filled.Error().Text() << '\n';
        return StatusFailed;
    }
    const std::string token = ApiTokenText(random);
    // The entry holds the token's hash, not the token, so list has no way to show it later.
    if (!Config.WriteString(TokenSettingKey(Words.Name), TokenSettingValue({Words.Name, ApiTokenHash(token), Words.PerMinute}))) {
        Err << "qarn: cannot write the token to " << Config.FileName() << '\n';
        return StatusFailed;
    }
    // Printed only after the write succeeded, so a token the user sees is one that was stored.
    Out << token << '\n';
    return StatusDone;
}

int Run(TSettingsFile& Config, const TTokenWords& Words, std::ostream& Out, std::ostream& Err)
{
    switch (Words.Action) {
    case TTokenAction::Add:
        return Add(Config, Words, Out, Err);
    case TTokenAction::List:
        // Entries that ReadTokenSetting does not read as a token are passed over, as the file
        // holds other settings too. Without tokens nothing is printed and the status is still 0.
        for (const TSetting& setting : Config.ReadAll())
            if (const std::optional<TTokenSetting> token = ReadTokenSetting(setting.Name, setting.Value))
                Out << token->Name << '\t'
                    << (token->PerMinute ? std::to_string(token->PerMinute) + "/min" : std::string("unlimited")) << '\n';
        return StatusDone;
    case TTokenAction::Remove:
        if (!Config.Remove(TokenSettingKey(Words.Name))) {
            Err << "qarn: no token " << Words.Name << '\n';
            return StatusFailed;
        }
        return StatusDone;
    }
    return StatusFailed;
}

} // namespace

const char* TokenActionName(TTokenAction Action)
{
    switch (Action) {
    case TTokenAction::Add: return "add";
    case TTokenAction::List: return "list";
    case TTokenAction::Remove: return "remove";
    }
    return "?";
}

int RunTokenTool(const std::string& HomeDir, const std::vector<std::string>& Words, std::ostream& Out,
                 std::ostream& Err)
{
    const TTokenWords parsed = ParseWords(Words);
    if (!parsed.Error.empty()) {
        Err << "qarn: " << parsed.Error << '\n' << UsageText;
        return StatusUsage;
    }
    if (!DirectoryExists(HomeDir)) {
        Err << "qarn: no directory " << HomeDir << '\n';
        return StatusFailed;
    }
    const std::string path = HomeDir + SettingsFileName;
    try {
        TSettingsFile config(path);
        // The session stays open until Run has returned, so the name check in Add and the write
        // that follows belong to one session. It needs a name: an unnamed temporary would end on
        // this line.
        const TSettingsWriteSession session = config.BeginWrite();
        return Run(config, parsed, Out, Err);
    } catch (const EStorageError& error) {
        Err << "qarn: " << path << ": " << error.Utf8Text() << '\n';
        return StatusFailed;
    }
}
