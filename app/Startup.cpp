#include "app/Startup.h"

#include <exception>

#include "Version.h"
#include "app/GatewayState.h"
#include "app/CheckDirectory.h"
#include "app/DiskSpace.h"
#include "app/Host.h"
#include "app/MainMessages.h"
#include "events/ReportEvent.h"
#include "app/RouteStartup.h"
#include "storage/SettingsKeys.h"
#include "app/SnppStartup.h"
#include "app/WebStartup.h"
#include "events/EventLog.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "storage/SettingsFile.h"
#include "events/Colors.h"
#include "web/SendPage.h"
#include "web/SetupPage.h"
#include "web/StatePage.h"

namespace {

constexpr const char* ConfigFileName = "qarn.cfg";
constexpr const char* LogFileStem = "qarn";

// Steps 1 to 5 come before the error trap. ConfigLock and the five counters are members of
// App, made with it in the order StatSent, StatNotSent, StatHttpRequests, StatSnppRequests,
// StatReceived.
void PostStartTrayState() { PostTrayPicture(TTrayPicture::Main); }

void SetStartTime()
{
    TGatewayState& app = App();
    app.StartTime = NowMs();
    app.LastTickTime.store(app.StartTime);
}

void SetVersionText() { App().VersionText = QARN_VERSION_TEXT; }

// Steps 8 onwards run inside the trap.
void OpenProgramDir(const std::string& ProgramDir)
{
    TGatewayState& app = App();
    app.ProgramDir = ProgramDir;
    CheckDirectory(app.ProgramDir, WithTrailingSlash(ProgramDir), ProcessTestId());
}

void OpenConfigFile()
{
    TGatewayState& app = App();
    const std::string fileName = app.ProgramDir + ConfigFileName;
    app.ConfigFile = new TSettingsFile(fileName, "");
    ReportEvent(KindInfo, "Load configuration from " + fileName);
}

// DataPath, LogPath and MsgPath, each read with its default under the program directory and
// made usable; the program directory stands in for one that cannot be used.
void OpenWorkDirectories()
{
    TGatewayState& app = App();
    const std::string testId = ProcessTestId();
    const auto open = [&](std::string& Path, const char* Key, const char* Default) {
        Path = app.ConfigFile->ReadString(Key, app.ProgramDir + Default);
        CheckDirectory(Path, app.ProgramDir, testId);
    };
    open(app.DataPath, Settings::DataPath, Settings::DataPathDefault);
    open(app.LogPath, Settings::LogPath, Settings::LogPathDefault);
    open(app.MsgPath, Settings::MsgPath, Settings::MsgPathDefault);
}

// The file system of the current directory, as the process sees it.
void CheckDiskSpace() { CheckFreeDiskSpace(FreeDiskBytes(".")); }

// The first row goes to the log directly, so "Server started" is not in the terminal view.
void OpenEventLog()
{
    TGatewayState& app = App();
    TEventLog* log = new TEventLog;
    log->SetBaseName(app.LogPath + LogFileStem);
    log->SetMaxSize(app.ConfigFile->ReadInteger(Settings::LogSize, Settings::LogSizeDefault));
    log->SetMaxCount(app.ConfigFile->ReadInteger(Settings::LogCount, Settings::LogCountDefault));
    log->AddEvent(clNavy, "Server started");
    app.EventLog = log;
    ReportEvent(KindInfo, "Create log file " + log->FileName());
}

void ReadAdminCredentials()
{
    TGatewayState& app = App();
    app.AdminUser = app.ConfigFile->ReadString(Settings::AdmUser, Settings::AdmUserDefault);
    app.AdminPassword = app.ConfigFile->ReadString(Settings::AdmPsw, Settings::AdmPswDefault);
}

TPageHandlers PageHandlers()
{
    TPageHandlers handlers;
    handlers.Setup = HandleSetup;
    handlers.Send = [](THttpConnection& Client) { HandleSend(Client, PostSendPicture); };
    handlers.State = HandleState;
    return handlers;
}

void Fail(THost& Host, const std::string& Message)
{
    PostTrayPicture(TTrayPicture::ServerError);
    ReportEvent(KindError, "Program failed: " + Message);
    Host.ShowFatalError(Message);
}

} // namespace

bool RunStartup(THost& Host, const std::string& ProgramDir)
{
    PostStartTrayState();  // 1
    SetStartTime();        // 2
    SetVersionText();      // 3
    try {
        RegisterWebPages(PageHandlers()); // 7
        OpenProgramDir(ProgramDir); // 8
        OpenConfigFile();           // 9
        OpenWorkDirectories();      // 10
        CheckDiskSpace();           // 11
        OpenEventLog();             // 12
        // 15 before the listeners: their connection threads read the credentials at once.
        ReadAdminCredentials();     // 15
        StartWebInterface(*App().ConfigFile); // 13
        StartSnppInterface(App(), ReadSnppSettings(*App().ConfigFile), SnppRouteFinder(PostSendPicture)); // 14
        StartRoutes(*App().ConfigFile); // 16
        App().StartupDone.store(true); // 17
        App().StartupDone.notify_all();
    } catch (const std::exception& error) {
        Fail(Host, error.what());
        return false;
    }
    return true;
}
