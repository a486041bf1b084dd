#include "desktop/MainWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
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
#include "desktop/OpenTargets.h"
#include "desktop/QtCanvas.h"
#include "desktop/TerminalView.h"
#include "desktop/TrayPictures.h"

namespace {

constexpr const char* Caption = "Qarn - www to sms gateway";
constexpr const char* TrayTip = "Sms gateway";
constexpr const char* TrayTipAfterMinimize = "SMS gateway";
constexpr int InitialWidth = 481, InitialHeight = 250;
constexpr TColor LabelFailedColor = clRed;

using THandler = void (TMainWindow::*)();

// "-" is a separator.
struct TMenuItem {
    const char* Name;
    const char* Caption;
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
    {"Help2", "Help", &TMainWindow::OpenHelp},
    {"N4", "-", nullptr},
    {"HomePage1", "Harrowmede Home Page", &TMainWindow::OpenHelpAbout},
    {"Support1", "Harrowmede Support", &TMainWindow::OpenHelpAbout},
};

struct TTopMenu {
    const char* Caption; // two spaces on each side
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
        QObject::connect(action, &QAction::triggered, &Window, [&Window, handler = item.Handler] { (Window.*handler)(); });
    }
}

QString ToQString(const std::string& Text) { return QString::fromStdString(Cp1251ToUtf8(Text)); }

} // namespace

void OpenWithDesktop(const std::string& Target)
{
    QProcess::startDetached("xdg-open", {QString::fromStdString(Target)});
}

TMainWindow::TMainWindow(THost& Host, TGatewayState& State, TOpener Open)
    : Host(Host), State(State), Open(std::move(Open))
{
    setObjectName("fmWebMain");
    setWindowTitle(Caption);
    setWindowIcon(MainIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "Arial"}); // stand-ins of about its width
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    resize(InitialWidth, InitialHeight);

    BuildMenus();
    Tabs = new QTabWidget(this);
    Tabs->setObjectName("Tabs");
    EventView = new TTerminalView(*State.Terminal, Tabs);
    EventView->setObjectName("EventView");
    Tabs->addTab(EventView, "Events");
    Tabs->addTab(BuildStateTab(), "State");
    setCentralWidget(Tabs);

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

QLabel* TMainWindow::AddLabel(QWidget* Tab, const char* Name, const QString& Text)
{
    QLabel* label = new QLabel(Text, Tab);
    label->setObjectName(Name);
    return label;
}

// The picture with the version and the maker's addresses beside it, then two rows of a
// caption, its value and an interface line. Layouts place them, so no label runs into
// another or is cut off whatever the font, and the window grows to the longest line.
QWidget* TMainWindow::BuildStateTab()
{
    QFrame* bevel = new QFrame;
    bevel->setObjectName("TabSheet3");
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QLabel* picture = AddLabel(bevel, "Image1");
    picture->setPixmap(StatePicture());
    picture->setFixedSize(101, 120);
    auto* version = new QHBoxLayout;
    version->setSpacing(8);
    version->addWidget(AddLabel(bevel, "VersionCaption", "Version"));
    VersionLabel = AddLabel(bevel, "VersionLabel");
    version->addWidget(VersionLabel);
    version->addStretch();
    HomePageLink = AddLabel(bevel, "HomePageLink", MakerHomePage);
    SupportLink = AddLabel(bevel, "SupportLink", MakerSupport);
    auto* about = new QVBoxLayout;
    about->setContentsMargins(0, 7, 0, 0);
    about->setSpacing(2);
    about->addLayout(version);
    about->addSpacing(32);
    for (QLabel* link : {HomePageLink, SupportLink}) {
        QFont underlined = link->font();
        underlined.setUnderline(true);
        link->setFont(underlined);
        link->setStyleSheet("color: blue");
        link->setCursor(Qt::PointingHandCursor);
        about->addWidget(link);
    }
    about->addStretch();
    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(about, 1);

    SentCountLabel = AddLabel(bevel, "SentCountLabel");
    UptimeLabel = AddLabel(bevel, "UptimeLabel");
    InterfacesLine = AddLabel(bevel, "InterfacesLine");
    RoutesLine = AddLabel(bevel, "RoutesLine");
    auto* counts = new QGridLayout;
    counts->setContentsMargins(8, 0, 8, 0);
    counts->setHorizontalSpacing(8);
    counts->setVerticalSpacing(2);
    counts->addWidget(AddLabel(bevel, "SentCountCaption", "Message sent:"), 0, 0);
    counts->addWidget(SentCountLabel, 0, 1);
    counts->addWidget(AddLabel(bevel, "UptimeCaption", "Work time:"), 1, 0);
    counts->addWidget(UptimeLabel, 1, 1);
    // Left-aligned at their own width: the red background covers the text only.
    counts->addWidget(InterfacesLine, 0, 2, Qt::AlignLeft);
    counts->addWidget(RoutesLine, 1, 2, Qt::AlignLeft);
    counts->setColumnStretch(2, 1);
    for (QLabel* line : {InterfacesLine, RoutesLine})
        line->setAutoFillBackground(true);

    auto* tab = new QVBoxLayout(bevel);
    tab->setContentsMargins(0, 0, 0, 4);
    tab->setSpacing(16);
    tab->addLayout(top);
    tab->addLayout(counts);
    tab->addStretch();
    return bevel;
}

void TMainWindow::AddTrayIcon()
{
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
    if (!Centred) {
        Centred = true;
        if (const QScreen* display = screen())
            move(display->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    RefreshStateTab();
}

void TMainWindow::SetLine(QLabel* Label, const TStateLine& Line)
{
    Label->setText(ToQString(Line.Text));
    if (!Line.Red)
        return;
    QPalette palette = Label->palette();
    palette.setColor(QPalette::Window, *Line.Red ? ToQColor(LabelFailedColor, palette) : this->palette().color(QPalette::Window));
    Label->setPalette(palette);
}

void TMainWindow::RefreshStateTab()
{
    const TGatewayStatus status = GatewayStatus(State);
    VersionLabel->setText(ToQString(status.VersionText));
    SentCountLabel->setText(ToQString(status.SentText));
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
    UptimeLabel->setText(QString::fromStdString(UptimeText(NowMs() - State.StartTime)));
    if (isVisible())
        RefreshStateTab();
}

int TMainWindow::HttpPort() const { return ServerStatus(State).Http.Port; }

void TMainWindow::OpenPage(const std::string& Target) { Open(Cp1251ToUtf8(Target)); }

void TMainWindow::OpenStatePage() { OpenPage(UncachedPage(HttpPort(), "/state.htm", GetTickCount())); }

void TMainWindow::OpenSetupPage() { OpenPage(UncachedPage(HttpPort(), "/setup.htm", GetTickCount())); }

void TMainWindow::OpenSendPage() { OpenPage(LocalServerAddress(HttpPort()) + "/send.htm"); }

void TMainWindow::OpenServerHomePage() { OpenPage(LocalServerAddress(HttpPort())); }

void TMainWindow::OpenCurrentLogFile()
{
    const std::string fileName = GatewayStatus(State).LogFileName;
    if (!fileName.empty())
        OpenPage(fileName);
}

void TMainWindow::OpenHelp() { OpenPage(HelpPage(HttpPort())); }

void TMainWindow::OpenHelpAbout() { OpenPage(HelpAboutSection(HttpPort())); }

void TMainWindow::ExitGateway() { Host.Exit(); }

void TMainWindow::closeEvent(QCloseEvent* Event)
{
    // FormCloseQuery: a visible window only hides; a hidden one may close, which ends the server.
    if (isVisible()) {
        hide();
        Event->ignore();
        return;
    }
    Event->accept();
    Host.Exit();
}

void TMainWindow::MinimizeToTray()
{
    if (!TrayIcon->isVisible()) {
        TrayIcon->setToolTip(TrayTipAfterMinimize);
        AddTrayIcon();
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
}

void TMainWindow::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, &TMainWindow::MinimizeToTray, Qt::QueuedConnection);
    else if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshStateTab();
}

void TMainWindow::contextMenuEvent(QContextMenuEvent* Event) { TrayMenu->popup(Event->globalPos()); }
