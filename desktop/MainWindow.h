#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <string>

#include "app/TrayPicture.h"
#include "desktop/StateTexts.h"

class THost;
class TTerminalView;
struct TGatewayState;

// Hands a URL, a mailto link or a file name (UTF-8) to the desktop's default handler.
using TOpener = std::function<void(const std::string& Target)>;

// xdg-open with Target as its one argument, started without a shell and not waited for.
void OpenWithDesktop(const std::string& Target);

// The main window: the live event view and the State tab, the main and pop-up menus, the
// tray icon and TickTimer, over State and its terminal. Made hidden; closing or minimising it
// only hides it again.
class TMainWindow : public QMainWindow {
public:
    TMainWindow(THost& Host, TGatewayState& State, TOpener Open = OpenWithDesktop);

    // The tray icon, with the tip "Sms gateway" and the picture of the last state set.
    void AddTrayIcon();
    void SetTrayState(TTrayPicture Picture);
    TTrayPicture TrayState() const { return LastTrayState; }
    // Removes the tray icon; the process ends after it.
    void RemoveTrayIcon();

    // Shows the window, brings it to the front and refreshes the State tab.
    void ShowMonitor();
    // The State tab's values, each time the window becomes active and every tick while shown.
    void RefreshStateTab();
    // Every 1000 ms: the core's one-second tick, the uptime label and, while the window is
    // shown, the State tab.
    void OnTick();

    // The menu handlers.
    void OpenStatePage();
    void OpenSetupPage();
    void OpenSendPage();
    void OpenServerHomePage();
    void OpenCurrentLogFile();
    void OpenHelp();
    void OpenHelpAbout(); // the maker's home page and support items
    void ExitGateway();

    QMenu* TrayMenu = nullptr;
    QTabWidget* Tabs = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* HomePageLink = nullptr;
    QLabel* SupportLink = nullptr;
    QLabel* SentCountLabel = nullptr;
    QLabel* UptimeLabel = nullptr;
    QLabel* InterfacesLine = nullptr;
    QLabel* RoutesLine = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    void BuildMenus();
    QWidget* BuildStateTab();
    QLabel* AddLabel(QWidget* Tab, const char* Name, const QString& Text = {});
    void SetLine(QLabel* Label, const TStateLine& Line);
    // Minimising hides the window to the tray; the tray icon is added again should it be gone.
    void MinimizeToTray();
    void OpenPage(const std::string& Target);
    int HttpPort() const;

    THost& Host;
    TGatewayState& State;
    TOpener Open;
    TTerminalView* EventView = nullptr;
    QTimer TickTimer;
    TTrayPicture LastTrayState = TTrayPicture::Main;
    bool Centred = false; // placed at the screen's centre when first shown
};
