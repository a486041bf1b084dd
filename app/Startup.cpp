#include "app/Startup.h"

#include <exception>

#include "Version.h"
#include "app/GatewayState.h"
#include "app/CheckDirectory.h"
#include "app/DiskSpace.h"
#include "app/DispatchStartup.h"
#include "app/Host.h"
#include "app/MainMessages.h"
#include "app/NotifyStartup.h"
#include "events/ReportEvent.h"
#include "app/RouteStartup.h"
#include "storage/SettingsKeys.h"
#include "app/SnppStartup.h"
#include "app/WebStartup.h"
#include "events/EventLog.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "storage/SettingsFile.h"
#include "store/open/OpenStore.h"
#include "polling/StoreRecorder.h"
#include "events/Colors.h"
#include "web/LogPage.h"
#include "web/MessagesPage.h"
#include "web/SendPage.h"
#include "web/SendRules.h"
#include "web/SetupPage.h"
#include "web/StatePage.h"

namespace {

constexpr const char* ConfigFileName = "qarn.cfg";
constexpr const char* LogFileStem = "qarn";

// The tray picture, the start time and the version come before the error trap. ConfigLock
// and the five counters are members of the state, made with it in the order StatSent,
// StatNotSent, StatHttpRequests, StatSnppRequests, StatReceived.
void PostStartTrayState() { PostTrayPicture(TTrayPicture::Main); }

void SetStartTime(TGatewayState& State)
{
    State.StartTime = NowMs();
    State.LastTickTime.store(State.StartTime);
}

void SetVersionText(TGatewayState& State) { State.VersionText = QARN_VERSION_TEXT; }

// From the program directory on, the steps run inside the trap.
void OpenProgramDir(TGatewayState& State, const std::string& ProgramDir)
{
    State.ProgramDir = ProgramDir;
    CheckDirectory(State.ProgramDir, WithTrailingSlash(ProgramDir), ProcessTestId());
}

void OpenConfigFile(TGatewayState& State)
{
    const std::string fileName = State.ProgramDir + ConfigFileName;
    State.ConfigFile = new TSettingsFile(fileName, "");
    ReportEvent(KindInfo, "Load configuration from " + fileName);
}

// DataPath, LogPath and MsgPath, each read with its default under the program directory and
// made usable; the program directory stands in for one that cannot be used.
void OpenWorkDirectories(TGatewayState& State)
{
    const std::string testId = ProcessTestId();
    const auto open = [&](std::string& Path, const char* Key, const char* Default) {
        Path = State.ConfigFile->ReadString(Key, State.ProgramDir + Default);
        CheckDirectory(Path, State.ProgramDir, testId);
    };
    open(State.DataPath, Settings::DataPath, Settings::DataPathDefault);
    open(State.LogPath, Settings::LogPath, Settings::LogPathDefault);
    open(State.MsgPath, Settings::MsgPath, Settings::MsgPathDefault);
}

// The file system of the current directory, as the process sees it.
void CheckDiskSpace() { CheckFreeDiskSpace(FreeDiskBytes(".")); }

// The first row goes to the log directly, so "Server started" is not in the terminal view.
void OpenEventLog(TGatewayState& State)
{
    TEventLog* log = new TEventLog;
    log->SetBaseName(State.LogPath + LogFileStem);
    log->SetMaxSize(State.ConfigFile->ReadInteger(Settings::LogSize, Settings::LogSizeDefault));
    log->SetMaxCount(State.ConfigFile->ReadInteger(Settings::LogCount, Settings::LogCountDefault));
    log->AddEvent(clNavy, "Server started");
    State.EventLog.store(log);
    ReportEvent(KindInfo, "Create log file " + log->FileName());
}

// A store that cannot be opened stops start-up with its path and the reason.
void OpenStore(TGatewayState& State)
{
    State.Store = OpenMessageStore(State.DataPath, State.ConfigFile->ReadString(Settings::StoreUrl, "")).release();
    constexpr int64_t MsPerHour = 3'600'000;
    State.Recorder = new TStoreRecorder(
        *State.Store, MsPerHour * State.ConfigFile->ReadInteger(Settings::ReportWindow, Settings::ReportWindowDefault));
}

void ReadAdminCredentials(TGatewayState& State)
{
    State.AdminUser = State.ConfigFile->ReadString(Settings::AdmUser, Settings::AdmUserDefault);
    State.AdminPassword = State.ConfigFile->ReadString(Settings::AdmPsw, Settings::AdmPswDefault);
}

TPageHandlers PageHandlers()
{
    TPageHandlers handlers;
    handlers.Setup = HandleSetup;
    handlers.Send = HandleSend;
    handlers.State = HandleState;
    handlers.Log = HandleLog;
    handlers.Messages = HandleMessages;
    handlers.SendRules = HandleSendRules;
    return handlers;
}

void Fail(THost& Host, const std::string& Message)
{
    PostTrayPicture(TTrayPicture::ServerError);
    ReportEvent(KindError, "Program failed: " + Message);
    Host.ShowFatalError(Message);
}

} // namespace

bool RunStartup(THost& Host, TGatewayState& State, const std::string& ProgramDir)
{
    PostStartTrayState();
    SetStartTime(State);
    SetVersionText(State);
    try {
        RegisterWebPages(State.Pages, PageHandlers());
        OpenProgramDir(State, ProgramDir);
        OpenConfigFile(State);
        OpenWorkDirectories(State);
        CheckDiskSpace();
        OpenEventLog(State);
        OpenStore(State);
        // Before the listeners: their connection threads read the credentials at once.
        ReadAdminCredentials(State);
        StartWebInterface(State);
        StartSnppInterface(State, ReadSnppSettings(*State.ConfigFile), SnppRouteFinder(State.Routes, PostSendPicture, *State.Recorder));
        StartRoutes(State);
        StartDispatchers(State);
        StartNotifier(State);
        // Last: the pages that show the servers wait for it.
        State.StartupDone.store(true);
        State.StartupDone.notify_all();
    } catch (const std::exception& error) {
        Fail(Host, error.what());
        return false;
    }
    return true;
}
