/*
 * Shows the gateway's main window, with live events on one tab and its state on another, together
 * with its menus and tray icon. The menu tables bind captions to window methods, most of which
 * build an address and hand it to the opener given to the constructor. A timer on the Qt event
 * loop calls TickOneSecond, so that work runs only while this window exists and the loop turns.
 * The state labels are read afresh when the monitor is shown or becomes active, while the work
 * time follows each tick. Closing or minimizing a visible window only hides it; Host.Exit is
 * reached from the Exit items or by closing a hidden window.
 */
#include "ui/qt/MainWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <span>

#include "app/GatewayState.h"
#include "app/GatewayStatus.h"
#include "app/Host.h"
#include "app/MainLoop.h"
#include "platform/Clock.h"
#include "text/Cp1251.h"
#include "ui/qt/OpenTargets.h"
#include "ui/qt/QtCanvas.h"
#include "ui/qt/TerminalView.h"
#include "ui/qt/TrayPictures.h"

namespace {

constexpr const char* Caption = "Qarn - www to sms gateway";
constexpr const char* TrayTip = "Sms gateway";
constexpr const char* TrayTipAfterMinimize = "SMS gateway";
constexpr int InitialWidth = 481, InitialHeight = 250;
constexpr TColor LabelFailedColor = clRed;

using THandler = void (TMainWindow::*)();

// "-" is a separator.
struct TMenuItem {
    // Becomes the Qt object name of the action or separator, by which findChild can reach it.
    const char* Name;
    const char* Caption;
    // Null marks the separator: AddItems tests this and not the "-" caption, so an item without a
    // handler would show as a separator.
    THandler Handler;
};

const TMenuItem TrayPopupItems[] = {
    {"Serverstate1", "Server State", &TMainWindow::OpenStatePage},
    {"Setup1", "Server Setup", &TMainWindow::OpenSetupPage},
    {"N2", "-", nullptr},
    {"Sendmessage1", "Send SMS", &TMainWindow::OpenSendPage},
    {"About1", "Open monitor", &TMainWindow::ShowMonitor},
    {"N1", "-", nullptr},
    {"Exit1", "Exit", &TMainWindow::ExitGateway},
};

const TMenuItem FileItems[] = {
    {"Setup2", "Server Setup", &TMainWindow::OpenSetupPage},
    {"ServerHomePage1", "Server Home Page", &TMainWindow::OpenServerHomePage},
    {"N3", "-", nullptr},
    {"Exit2", "Exit", &TMainWindow::ExitGateway},
};
const TMenuItem ViewItems[] = {
    {"Serverstate2", "Server State", &TMainWindow::OpenStatePage},
    {"Logfile1", "Current Log File", &TMainWindow::OpenCurrentLogFile},
};
const TMenuItem SmsItems[] = {
    {"Sendmessage2", "Send SMS", &TMainWindow::OpenSendPage},
};
const TMenuItem HelpItems[] = {
    {"Help2", "Help", &TMainWindow::OpenManual},
    {"N4", "-", nullptr},
    {"HomePage1", "Harrowmede Home Page", &TMainWindow::OpenMakerHomePage},
    {"Support1", "Harrowmede Support", &TMainWindow::MailSupport},
};

struct TTopMenu {
    const char* Caption; // two spaces on each side
    // Refers to one of the static tables above without copying it, so the table must outlive this
    // entry.
    std::span<const TMenuItem> Items;
};

const TTopMenu MenuBarItems[] = {
    {"  File  ", FileItems},
    {"  View  ", ViewItems},
    {"  SMS  ", SmsItems},
    {"  Help  ", HelpItems},
};

void AddItems(TMainWindow& Window, QMenu& Menu, std::span<const TMenuItem> Items)
{
    for (const TMenuItem& item : Items) {
        if (item.Handler == nullptr) {
            Menu.addSeparator()->setObjectName(item.Name);
            continue;
        }
        QAction* action = Menu.addAction(item.Caption);
        action->setObjectName(item.Name);
        // The handler is captured by value because item's table entry is only needed during the
        // loop. Window as the context object ends the connection when the window is destroyed.
        QObject::connect(action, &QAction::triggered, &Window, [&Window, handler = item.Handler] { (Window.*handler)(); });
    }
}

// The gateway's texts are Windows-1251, while fromStdString expects UTF-8; without the conversion
// Cyrillic letters would be garbled.
QString ToQString(const std::string& Text) { return QString::fromStdString(Cp1251ToUtf8(Text)); }

} // namespace

void OpenWithDesktop(const std::string& Target)
{
    // Target is passed as one argument with no shell between, so spaces or "&" in it need no
    // quoting. The started program runs on after the gateway ends.
    QProcess::startDetached("xdg-open", {QString::fromStdString(Target)});
}

TMainWindow::TMainWindow(THost& Host, TGatewayState& State, TOpener Open)
    : Host(Host), State(State), Open(std::move(Open))
{
    setObjectName("fmWebMain");
    setWindowTitle(Caption);
    setWindowIcon(MainIcon());
    // CustomizeWindowHint drops the default decorations, leaving those listed: no minimize or
    // maximize button is asked for. The window system can still minimize the window, which
    // changeEvent handles.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "Arial"}); // stand-ins of about its width
    font.setStyleHint(QFont::SansSerif);
    // Sized in pixels, not points, because the State tab places its labels at fixed pixel
    // positions and the text must not grow with the screen's resolution setting.
    font.setPixelSize(11);
    setFont(font);
    resize(InitialWidth, InitialHeight);

    // Must come before the tray icon is set up, as it creates the TrayMenu given to
    // setContextMenu.
    BuildMenus();
    Tabs = new QTabWidget(this);
    Tabs->setObjectName("Tabs");
    // State.Terminal is dereferenced here, so it must be set before the window is built.
    EventView = new TTerminalView(*State.Terminal, Tabs);
    EventView->setObjectName("EventView");
    Tabs->addTab(EventView, "Events");
    Tabs->addTab(BuildStateTab(), "State");
    setCentralWidget(Tabs);

    // Created without a picture and not shown; it appears only once AddTrayIcon is called.
    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setToolTip(TrayTip);
    TrayIcon->setContextMenu(TrayMenu);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason Reason) {
        if (Reason == QSystemTrayIcon::DoubleClick)
            ShowMonitor();
    });

    TickTimer.setInterval(TickIntervalMs);
    connect(&TickTimer, &QTimer::timeout, this, &TMainWindow::OnTick);
    TickTimer.start();
}

void TMainWindow::BuildMenus()
{
    TrayMenu = new QMenu(this);
    TrayMenu->setObjectName("TrayMenu");
    AddItems(*this, *TrayMenu, TrayPopupItems);
    menuBar()->setObjectName("MainMenu1");
    for (const TTopMenu& top : MenuBarItems)
        AddItems(*this, *menuBar()->addMenu(top.Caption), top.Items);
}

// Tab becomes the label's parent and deletes it, so the returned pointer is valid only as long as
// the tab. No layout is involved: Left and Top are pixels within the tab.
QLabel* TMainWindow::AddLabel(QWidget* Tab, const char* Name, int Left, int Top, const QString& Text)
{
    QLabel* label = new QLabel(Text, Tab);
    label->setObjectName(Name);
    label->move(Left, Top);
    return label;
}

QWidget* TMainWindow::BuildStateTab()
{
    // Made without a parent; addTab in the constructor takes ownership.
    QFrame* bevel = new QFrame;
    bevel->setObjectName("TabSheet3");
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QLabel* picture = AddLabel(bevel, "Image1", 0, 0);
    picture->setPixmap(StatePicture());
    picture->setFixedSize(101, 120);
    AddLabel(bevel, "VersionCaption", 119, 7, "Version");
    VersionLabel = AddLabel(bevel, "VersionLabel", 165, 7);
    HomePageLink = AddLabel(bevel, "HomePageLink", 119, 56, MakerHomePage);
    SupportLink = AddLabel(bevel, "SupportLink", 120, 73, MakerSupport);
    for (QLabel* link : {HomePageLink, SupportLink}) {
        QFont underlined = link->font();
        underlined.setUnderline(true);
        link->setFont(underlined);
        link->setStyleSheet("color: blue");
        link->setCursor(Qt::PointingHandCursor);
    }
    AddLabel(bevel, "SentCountCaption", 8, 136, "Message sent:");
    SentCountLabel = AddLabel(bevel, "SentCountLabel", 84, 136);
    AddLabel(bevel, "UptimeCaption", 8, 152, "Work time:");
    UptimeLabel = AddLabel(bevel, "UptimeLabel", 64, 152);
    InterfacesLine = AddLabel(bevel, "InterfacesLine", 180, 136);
    RoutesLine = AddLabel(bevel, "RoutesLine", 180, 152);
    // A label normally paints no background of its own, so without this the red that SetLine puts
    // into the palette would not show.
    for (QLabel* line : {InterfacesLine, RoutesLine})
        line->setAutoFillBackground(true);
    return bevel;
}

void TMainWindow::AddTrayIcon()
{
    // Uses the last state set, so a SetTrayState made while the icon was hidden is not lost.
    TrayIcon->setIcon(TrayPicture(LastTrayState));
    TrayIcon->show();
}

void TMainWindow::SetTrayState(TTrayPicture Picture)
{
    LastTrayState = Picture;
    TrayIcon->setIcon(TrayPicture(Picture));
}

void TMainWindow::RemoveTrayIcon() { TrayIcon->hide(); }

void TMainWindow::ShowMonitor()
{
    // Centres on the first showing only, so a window the user has moved stays where it was put.
    if (!Centred) {
        Centred = true;
        // Subtracting the window's own centre gives its top-left corner: on a free area of 1920 by
        // 1080 from 0, 0, a 481 by 250 window goes to 959 - 240, 539 - 124, that is 719, 415.
        if (const QScreen* display = screen())
            move(display->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    // Called directly because a window that is already active gets no ActivationChange, and
    // changeEvent would then not refresh it.
    RefreshStateTab();
}

void TMainWindow::SetLine(QLabel* Label, const TStateLine& Line)
{
    Label->setText(ToQString(Line.Text));
    // No layout resizes the labels, so a longer text would be cut off at the old width.
    Label->adjustSize();
    // Red has three cases: unset leaves the colour as it is, true paints the failure colour, and
    // false restores the normal one.
    if (!Line.Red)
        return;
    QPalette palette = Label->palette();
    // The normal colour comes from the window's palette, since the label's own may still hold the
    // red of an earlier call.
    palette.setColor(QPalette::Window, *Line.Red ? ToQColor(LabelFailedColor, palette) : this->palette().color(QPalette::Window));
    Label->setPalette(palette);
}

void TMainWindow::RefreshStateTab()
{
    // Read once, so the labels below are all filled from the same status.
    const TGatewayStatus status = GatewayStatus(State);
    VersionLabel->setText(ToQString(status.VersionText));
    VersionLabel->adjustSize();
    SentCountLabel->setText(ToQString(status.SentText));
    SentCountLabel->adjustSize();
    const TServerStatus& servers = status.Servers;
    TInterfaceState interfaces;
    interfaces.HttpPort = servers.Http.Port;
    interfaces.HttpActive = servers.Http.Active;
    interfaces.SnppEnabled = servers.SnppEnabled;
    interfaces.SnppActive = servers.Snpp.Active;
    interfaces.SnppPort = servers.Snpp.Port;
    SetLine(InterfacesLine, InterfaceLine(interfaces));
    SetLine(RoutesLine, RouteLine(status.Routes));
}

void TMainWindow::OnTick()
{
    ::TickOneSecond(State);
    // Both times are in milliseconds of the same clock; their difference is the time since the
    // start.
    UptimeLabel->setText(QString::fromStdString(UptimeText(NowMs() - State.StartTime)));
    UptimeLabel->adjustSize();
}

// Asked for at each use and not kept, so a page opens on the port in force at that moment.
int TMainWindow::HttpPort() const { return ServerStatus(State).Http.Port; }

// Takes Target in Windows-1251 and gives the opener UTF-8. Text already in UTF-8 must go to Open
// directly, as the two label links do.
void TMainWindow::OpenPage(const std::string& Target) { Open(Cp1251ToUtf8(Target)); }

void TMainWindow::OpenStatePage() { OpenPage(UncachedPage(HttpPort(), "/state.htm", GetTickCount())); }

void TMainWindow::OpenSetupPage() { OpenPage(UncachedPage(HttpPort(), "/setup.htm", GetTickCount())); }

void TMainWindow::OpenSendPage() { OpenPage(LocalServerAddress(HttpPort()) + "/send.htm"); }

void TMainWindow::OpenServerHomePage() { OpenPage(LocalServerAddress(HttpPort())); }

void TMainWindow::OpenCurrentLogFile()
{
    const std::string fileName = GatewayStatus(State).LogFileName;
    // With no log file name there is nothing to open, and the menu item does nothing.
    if (!fileName.empty())
        OpenPage(fileName);
}

void TMainWindow::OpenManual() { OpenPage(ManualAddress); }

// The address is read back from the label, so what opens is what the tab shows.
void TMainWindow::OpenMakerHomePage() { Open(HomePageLink->text().toStdString()); }

void TMainWindow::MailSupport() { Open("mailto:" + SupportLink->text().toStdString()); }

// Goes to the host without closing the window, because closeEvent would only hide a visible one.
void TMainWindow::ExitGateway() { Host.Exit(); }

void TMainWindow::closeEvent(QCloseEvent* Event)
{
    // FormCloseQuery: a visible window only hides; a hidden one may close, which ends the server.
    if (isVisible()) {
        hide();
        // Without this Qt would go on to close the window after the handler returns.
        Event->ignore();
        return;
    }
    Event->accept();
    Host.Exit();
}

void TMainWindow::MinimizeToTray()
{
    // An icon already on show keeps its present tip and picture.
    if (!TrayIcon->isVisible()) {
        TrayIcon->setToolTip(TrayTipAfterMinimize);
        AddTrayIcon();
    }
    // The minimized flag is cleared before hiding, so that ShowMonitor later brings back a normal
    // window. The state change this causes no longer has the flag set, so changeEvent does not
    // queue another call.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
}

void TMainWindow::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    // MinimizeToTray is queued to run once this event has been dealt with, because it changes the
    // window state again and hides the window.
    if (Event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, &TMainWindow::MinimizeToTray, Qt::QueuedConnection);
    else if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshStateTab();
}

// popup returns at once, unlike exec, so the event loop and its tick go on while the menu is open.
void TMainWindow::contextMenuEvent(QContextMenuEvent* Event) { TrayMenu->popup(Event->globalPos()); }
