#include "api/TokenBook.h"

#include "auth/ApiToken.h"
#include "auth/Password.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "storage/SettingsFile.h"
#include "storage/StorageError.h"

namespace {

// A write stamps the file with the clock's coarse time, so a second write within one tick
// keeps the first one's time: a file changed this recently is read again on the next call.
constexpr int64_t SettledNs = 1'000'000'000;

} // namespace

void TTokenBook::Refresh()
{
    const std::optional<int64_t> modified = FileModifiedNs(Path);
    if (modified && modified == LoadedNs)
        return;
    std::vector<TTokenSetting> tokens;
    if (modified) {
        try {
            for (const TSetting& setting : TSettingsFile(Path).ReadAll())
                if (std::optional<TTokenSetting> token = ReadTokenSetting(setting.Name, setting.Value))
                    tokens.push_back(std::move(*token));
        } catch (const EStorageError&) {
            return; // kept as they were; the next call reads it again
        }
    }
    Tokens = std::move(tokens);
    const bool settled = modified && NowMs() * 1'000'000 - *modified > SettledNs;
    LoadedNs = settled ? modified : std::nullopt;
}

std::optional<std::string> TTokenBook::Find(std::string_view Token)
{
    const std::string hash = ApiTokenHash(Token);
    std::lock_guard hold(Lock);
    Refresh();
    std::optional<std::string> found;
    for (const TTokenSetting& token : Tokens)
        if (ConstantTimeEquals(hash, token.Hash))
            found = token.Name;
    return found;
}

std::optional<int> TTokenBook::TakeCall(const std::string& Name, TTokenRate::TClock::time_point Now)
{
    std::lock_guard hold(Lock);
    for (const TTokenSetting& token : Tokens)
        if (token.Name == Name && token.PerMinute > 0)
            return Rates[Name].Take(token.PerMinute, Now);
    return std::nullopt;
}
