/*
 * Starts the background threads that work from the store: webhook delivery in either case, a
 * command runner only when the receive command setting yields words. The settings are read here
 * and handed to each thread's object as it is built. A thread that fails to start is reported and
 * start-up goes on.
 */
#include "app/NotifyStartup.h"

#include "app/DispatchStartup.h"
#include "app/GatewayState.h"
#include "events/ReportEvent.h"
#include "http/HttpReply.h"
#include "notify/Notifier.h"
#include "notify/ReceiveCommand.h"
#include "notify/ReceiveCommandRunner.h"
#include "storage/SettingsFile.h"
#include "storage/SettingsKeys.h"

namespace {

constexpr int64_t MsPerSecond = 1000;

// The time settings are in seconds and the notifier takes milliseconds: a WebhookTimeout of 10
// becomes 10000.
TNotifierSettings ReadNotifierSettings(TGatewayState& State)
{
    TSettingsFile& config = *State.ConfigFile;
    TNotifierSettings settings;
    settings.Who = InstanceNameOf(config) + "/notifier";
    settings.ReassemblyTimeoutMs =
        MsPerSecond * config.ReadInteger(Settings::ReassemblyTimeout, Settings::ReassemblyTimeoutDefault);
    settings.WebhookUrl = config.ReadString(Settings::WebhookUrl, "");
    settings.WebhookSecret = config.ReadString(Settings::WebhookSecret, "");
    settings.WebhookTimeoutMs =
        static_cast<int>(MsPerSecond * config.ReadInteger(Settings::WebhookTimeout, Settings::WebhookTimeoutDefault));
    settings.UserAgent = ServerNameOf(State.VersionText);
    return settings;
}

// The callers pass objects made with new and nothing here deletes them, so a thread can go on
// after StartNotifier returns.
void Start(TThread& Thread, const char* What)
{
    if (const TStatus started = Thread.Resume(); !started)
        ReportEvent(KindError, std::string("Can not start the ") + What + ": " + started.Error().Text());
}

} // namespace

void StartNotifier(TGatewayState& State)
{
    Start(*new TNotifier(*State.Store, ReadNotifierSettings(State)), "webhook deliveries");
    const std::vector<std::string> words = CommandWords(State.ConfigFile->ReadString(Settings::ReceiveCommand, ""));
    if (words.empty())
        return;
    const int limitMs = static_cast<int>(
        MsPerSecond * State.ConfigFile->ReadInteger(Settings::ReceiveCommandTime, Settings::ReceiveCommandTimeDefault));
    const std::string who = InstanceNameOf(*State.ConfigFile) + "/receive command";
    Start(*new TReceiveCommandRunner(*State.Store, words, limitMs, who), "receive command");
}
