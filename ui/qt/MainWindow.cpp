#include "ui/qt/MainWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <span>

#include "app/GatewayState.h"
#include "app/Host.h"
#include "app/MainLoop.h"
#include "phone/Phone.h"
#include "http/HttpServer.h"
#include "events/EventLog.h"
#include "platform/Clock.h"
#include "text/Cp1251.h"
#include "snpp/SnppServer.h"
#include "ui/qt/OpenTargets.h"
#include "ui/qt/QtCanvas.h"
#include "ui/qt/TerminalView.h"
#include "ui/qt/TrayPictures.h"
#include "routing/RouteTable.h"

namespace {

constexpr const char* Caption = "Qarn - www to sms gateway";
constexpr const char* TrayTip = "Sms gateway";
constexpr const char* TrayTipAfterMinimize = "SMS gateway";
constexpr int InitialWidth = 481, InitialHeight = 250;
constexpr TColor LabelFailedColor = clRed;

using THandler = void (TfmWebMain::*)();

// "-" is a separator.
struct TMenuItem {
    const char* Name;
    const char* Caption;
    THandler Handler;
};

const TMenuItem TrayPopupItems[] = {
    {"Serverstate1", "Server State", &TfmWebMain::Serverstate1Click},
    {"Setup1", "Server Setup", &TfmWebMain::Setup1Click},
    {"N2", "-", nullptr},
    {"Sendmessage1", "Send SMS", &TfmWebMain::Sendmessage1Click},
    {"About1", "Open monitor", &TfmWebMain::About1Click},
    {"N1", "-", nullptr},
    {"Exit1", "Exit", &TfmWebMain::Exit1Click},
};

const TMenuItem FileItems[] = {
    {"Setup2", "Server Setup", &TfmWebMain::Setup1Click},
    {"ServerHomePage1", "Server Home Page", &TfmWebMain::ServerHomePage1Click},
    {"N3", "-", nullptr},
    {"Exit2", "Exit", &TfmWebMain::Exit1Click},
};
const TMenuItem ViewItems[] = {
    {"Serverstate2", "Server State", &TfmWebMain::Serverstate1Click},
    {"Logfile1", "Current Log File", &TfmWebMain::Logfile1Click},
};
const TMenuItem SmsItems[] = {
    {"Sendmessage2", "Send SMS", &TfmWebMain::Sendmessage1Click},
};
const TMenuItem HelpItems[] = {
    {"Help2", "Help", &TfmWebMain::Help2Click},
    {"N4", "-", nullptr},
    {"HomePage1", "Harrowmede Home Page", &TfmWebMain::Label6Click},
    {"Support1", "Harrowmede Support", &TfmWebMain::Label8Click},
};

struct TTopMenu {
    const char* Caption; // two spaces on each side
    std::span<const TMenuItem> Items;
};

const TTopMenu MainMenu1Items[] = {
    {"  File  ", FileItems},
    {"  View  ", ViewItems},
    {"  SMS  ", SmsItems},
    {"  Help  ", HelpItems},
};

void AddItems(TfmWebMain& Window, QMenu& Menu, std::span<const TMenuItem> Items)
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

TfmWebMain::TfmWebMain(THost& Host, TTerminal& Terminal, TOpener Open) : Host(Host), Open(std::move(Open))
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
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    trmLog = new TTerminalView(Terminal, PageControl1);
    trmLog->setObjectName("trmLog");
    PageControl1->addTab(trmLog, "Events");
    PageControl1->addTab(BuildStateTab(), "State");
    setCentralWidget(PageControl1);

    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setToolTip(TrayTip);
    TrayIcon->setContextMenu(TrayPopup);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason Reason) {
        if (Reason == QSystemTrayIcon::DoubleClick)
            About1Click();
    });

    Timer1.setInterval(Timer1IntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &TfmWebMain::Timer1Timer);
    Timer1.start();
}

void TfmWebMain::BuildMenus()
{
    TrayPopup = new QMenu(this);
    TrayPopup->setObjectName("TrayPopup");
    AddItems(*this, *TrayPopup, TrayPopupItems);
    menuBar()->setObjectName("MainMenu1");
    for (const TTopMenu& top : MainMenu1Items)
        AddItems(*this, *menuBar()->addMenu(top.Caption), top.Items);
}

QLabel* TfmWebMain::AddLabel(QWidget* Tab, const char* Name, int Left, int Top, const QString& Text)
{
    QLabel* label = new QLabel(Text, Tab);
    label->setObjectName(Name);
    label->move(Left, Top);
    return label;
}

QWidget* TfmWebMain::BuildStateTab()
{
    QFrame* bevel = new QFrame;
    bevel->setObjectName("TabSheet3");
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QLabel* picture = AddLabel(bevel, "Image1", 0, 0);
    picture->setPixmap(StatePicture());
    picture->setFixedSize(101, 120);
    AddLabel(bevel, "Label3", 119, 7, "Version");
    Label4 = AddLabel(bevel, "Label4", 165, 7);
    Label6 = AddLabel(bevel, "Label6", 119, 56, MakerHomePage);
    Label8 = AddLabel(bevel, "Label8", 120, 73, MakerSupport);
    for (QLabel* link : {Label6, Label8}) {
        QFont underlined = link->font();
        underlined.setUnderline(true);
        link->setFont(underlined);
        link->setStyleSheet("color: blue");
        link->setCursor(Qt::PointingHandCursor);
    }
    AddLabel(bevel, "Label7", 8, 136, "Message sent:");
    Label10 = AddLabel(bevel, "Label10", 84, 136);
    AddLabel(bevel, "Label11", 8, 152, "Work time:");
    Label12 = AddLabel(bevel, "Label12", 64, 152);
    Label13 = AddLabel(bevel, "Label13", 180, 136);
    Label14 = AddLabel(bevel, "Label14", 180, 152);
    for (QLabel* line : {Label13, Label14})
        line->setAutoFillBackground(true);
    return bevel;
}

void TfmWebMain::AddTrayIcon()
{
    TrayIcon->setIcon(TrayPicture(LastTrayState));
    TrayIcon->show();
}

void TfmWebMain::SetTrayState(int State)
{
    LastTrayState = State;
    TrayIcon->setIcon(TrayPicture(State));
}

void TfmWebMain::FormDestroy() { TrayIcon->hide(); }

void TfmWebMain::About1Click()
{
    if (!Centred) {
        Centred = true;
        if (const QScreen* display = screen())
            move(display->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    FormActivate();
}

void TfmWebMain::SetLine(QLabel* Label, const TStateLine& Line)
{
    Label->setText(ToQString(Line.Text));
    Label->adjustSize();
    if (!Line.Red)
        return;
    QPalette palette = Label->palette();
    palette.setColor(QPalette::Window, *Line.Red ? ToQColor(LabelFailedColor, palette) : this->palette().color(QPalette::Window));
    Label->setPalette(palette);
}

void TfmWebMain::FormActivate()
{
    TApp& app = App();
    Label4->setText(ToQString(app.VersionText));
    Label4->adjustSize();
    Label10->setText(ToQString(app.StatSent.AsText()));
    Label10->adjustSize();
    TInterfaceState interfaces;
    interfaces.HttpPort = HttpPort();
    interfaces.HttpActive = app.WebServer != nullptr && app.WebServer->Active();
    interfaces.SnppEnabled = app.SnppEnabled;
    interfaces.SnppActive = app.SnppServer != nullptr && app.SnppServer->Active();
    interfaces.SnppPort = app.SnppServer != nullptr ? app.SnppServer->Port() : 0;
    SetLine(Label13, InterfaceLine(interfaces));
    SetLine(Label14, RouteLine(CurrentRouteStates()));
}

void TfmWebMain::Timer1Timer()
{
    ::Timer1Timer();
    Label12->setText(QString::fromStdString(UptimeText(NowMs() - App().StartTime)));
    Label12->adjustSize();
}

int TfmWebMain::HttpPort() const { return App().WebServer != nullptr ? App().WebServer->Port : 0; }

void TfmWebMain::OpenPage(const std::string& Target) { Open(Cp1251ToUtf8(Target)); }

void TfmWebMain::Serverstate1Click() { OpenPage(UncachedPage(HttpPort(), "/state.htm", GetTickCount())); }

void TfmWebMain::Setup1Click() { OpenPage(UncachedPage(HttpPort(), "/setup.htm", GetTickCount())); }

void TfmWebMain::Sendmessage1Click() { OpenPage(LocalServerAddress(HttpPort()) + "/send.htm"); }

void TfmWebMain::ServerHomePage1Click() { OpenPage(LocalServerAddress(HttpPort())); }

void TfmWebMain::Logfile1Click()
{
    if (App().EventLog != nullptr)
        OpenPage(App().EventLog->FileName());
}

void TfmWebMain::Help2Click() { OpenPage(ManualAddress); }

void TfmWebMain::Label6Click() { Open(Label6->text().toStdString()); }

void TfmWebMain::Label8Click() { Open("mailto:" + Label8->text().toStdString()); }

void TfmWebMain::Exit1Click() { Host.Exit(); }

void TfmWebMain::closeEvent(QCloseEvent* Event)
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

void TfmWebMain::MinimizeToTray()
{
    if (!TrayIcon->isVisible()) {
        TrayIcon->setToolTip(TrayTipAfterMinimize);
        AddTrayIcon();
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
}

void TfmWebMain::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, &TfmWebMain::MinimizeToTray, Qt::QueuedConnection);
    else if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfmWebMain::contextMenuEvent(QContextMenuEvent* Event) { TrayPopup->popup(Event->globalPos()); }

std::vector<TRouteState> CurrentRouteStates()
{
    std::vector<TRouteState> states;
    for (const TGSMInterface& route : Routes()) {
        const TGSMPhone* phone = route.Phone.load();
        states.push_back({route.Enabled.load(), phone != nullptr && phone->Connected.load(),
                          phone != nullptr ? phone->PortNumber.Get() : std::string()});
    }
    return states;
}
