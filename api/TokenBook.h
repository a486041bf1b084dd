#pragma once
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/TokenRate.h"
#include "api/TokenSetting.h"

// The API tokens of a settings file, read again whenever the file changes (`qarn token add`
// while the gateway runs), and the calls each token made within its rate. Thread-safe.
class TTokenBook {
public:
    explicit TTokenBook(std::string SettingsPath) : Path(std::move(SettingsPath)) {}

    // The name of the stored token Token is; none for no token. Every stored hash is compared,
    // each in constant time.
    std::optional<std::string> Find(std::string_view Token);
    // Books one call of the token Name at Now: the whole seconds to wait when it is over its rate.
    std::optional<int> TakeCall(const std::string& Name, TTokenRate::TClock::time_point Now);

private:
    void Refresh();

    const std::string Path;
    std::mutex Lock; // guards the fields below
    std::optional<int64_t> LoadedNs; // the file's modification time when it was read, once settled
    std::vector<TTokenSetting> Tokens;
    std::map<std::string, TTokenRate> Rates;
};
