#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenuBar>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenApp.h"
#include "app/GatewayState.h"
#include "app/Host.h"
#include "phone/Phone.h"
#include "http/HttpServer.h"
#include "events/EventLog.h"
#include "platform/Clock.h"
#include "snpp/SnppServer.h"
#include "tests/support/RawClient.h"
#include "ui/Terminal.h"
#include "desktop/TrayPictures.h"
#include "desktop/MainWindow.h"
#include "routing/RouteTable.h"

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

namespace {

// Counts what the window asks of its host; Exit does not end the test process.
class TTestHost : public THost {
public:
    void RunMainLoop() override {}
    void SetTrayState(TTrayPicture) override {}
    void ShowFatalError(const std::string&) override {}
    void Exit() override { ++Exits; }
    int Exits = 0;
};

// Runs the event loop until Done holds or TimeoutMs have passed.
bool WaitFor(const std::function<bool()>& Done, int TimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!Done() && timer.elapsed() < TimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

// A window over a state of the test's own, with the open requests recorded.
class MainWindow : public ::testing::Test {
protected:
    MainWindow()
    {
        OffscreenApp();
        State.Terminal = &Terminal;
        State.WebServer = Server.get();
        State.SnppServer = Snpp.get();
        State.SnppEnabled = false;
        Window = std::make_unique<TMainWindow>(Host, State,
                                               [this](const std::string& Target) { Opened.push_back(Target); });
    }

    void Trigger(const char* Name)
    {
        QAction* action = Window->findChild<QAction*>(Name);
        ASSERT_NE(action, nullptr) << Name;
        action->trigger();
    }

    std::vector<std::string> Captions(const QWidget& Menu)
    {
        std::vector<std::string> captions;
        for (const QAction* action : Menu.actions())
            captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return captions;
    }

    std::unique_ptr<THttpServer> Server = std::make_unique<THttpServer>();
    std::unique_ptr<TSnppServer> Snpp = std::make_unique<TSnppServer>();
    TTestHost Host;
    TTerminal Terminal;
    TGatewayState State;
    std::vector<std::string> Opened;
    std::unique_ptr<TMainWindow> Window;
};

} // namespace

TEST_F(MainWindow, WindowAndTabs)
{
    EXPECT_EQ(Window->windowTitle().toStdString(), "Qarn - www to sms gateway");
    EXPECT_EQ(Window->size(), QSize(481, 250));
    EXPECT_FALSE(Window->isVisible()) << "made hidden";
    const Qt::WindowFlags flags = Window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    ASSERT_EQ(Window->Tabs->count(), 2);
    EXPECT_EQ(Window->Tabs->tabText(0).toStdString(), "Events");
    EXPECT_EQ(Window->Tabs->tabText(1).toStdString(), "State");
    EXPECT_EQ(Window->Tabs->currentIndex(), 0) << "Events shown first";
    EXPECT_EQ(Window->TrayIcon->toolTip().toStdString(), "Sms gateway");
}

TEST_F(MainWindow, MenusInOrderWithExactCaptions)
{
    EXPECT_THAT(Captions(*Window->TrayMenu),
                ElementsAre("Server State", "Server Setup", "-", "Send SMS", "Open monitor", "-", "Exit"));
    std::vector<std::string> tops;
    std::vector<std::vector<std::string>> items;
    for (const QAction* top : Window->menuBar()->actions()) {
        tops.push_back(top->text().toStdString());
        items.push_back(Captions(*top->menu()));
    }
    EXPECT_THAT(tops, ElementsAre("  File  ", "  View  ", "  SMS  ", "  Help  "));
    EXPECT_THAT(items, ElementsAre(ElementsAre("Server Setup", "Server Home Page", "-", "Exit"),
                                   ElementsAre("Server State", "Current Log File"), ElementsAre("Send SMS"),
                                   ElementsAre("Help", "-", "Harrowmede Home Page", "Harrowmede Support")));
}

TEST_F(MainWindow, MenuHandlersOpenTheirTargets)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qarn-webmain-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    TEventLog log;
    log.SetBaseName((dir / "qarn").string());
    log.AddEvent(clNavy, "Server started");
    State.EventLog.store(&log);
    Server->Port = 8080;

    const struct {
        const char* Item;
        std::string Pattern;
    } cases[] = {
        {"Serverstate1", "http://127\\.0\\.0\\.1:8080/state\\.htm\\?mode=1&tm=[0-9A-F]{8}"},
        {"Setup1", "http://127\\.0\\.0\\.1:8080/setup\\.htm\\?mode=1&tm=[0-9A-F]{8}"},
        {"Sendmessage1", "http://127\\.0\\.0\\.1:8080/send\\.htm"},
        {"Serverstate2", "http://127\\.0\\.0\\.1:8080/state\\.htm\\?mode=1&tm=[0-9A-F]{8}"},
        {"ServerHomePage1", "http://127\\.0\\.0\\.1:8080"},
        {"Logfile1", (dir / "qarn\\.1\\.htm").string()},
        {"Help2", "http://127\\.0\\.0\\.1:8080/help\\.htm"},
        {"HomePage1", "http://127\\.0\\.0\\.1:8080/help\\.htm#about"},
        {"Support1", "http://127\\.0\\.0\\.1:8080/help\\.htm#about"},
    };
    for (const auto& c : cases) {
        Opened.clear();
        Trigger(c.Item);
        EXPECT_THAT(Opened, ElementsAre(MatchesRegex(c.Pattern))) << c.Item;
    }
    EXPECT_EQ(Window->HomePageLink->text().toStdString(), "https://harrowmede.example/qarn/");
    EXPECT_EQ(Window->SupportLink->text().toStdString(), "support@harrowmede.example");

    // The tick count in the address is the current one.
    Opened.clear();
    const uint32_t before = GetTickCount();
    Trigger("Serverstate1");
    const uint32_t tick = static_cast<uint32_t>(std::stoul(Opened.at(0).substr(Opened[0].size() - 8), nullptr, 16));
    EXPECT_LE(tick - before, GetTickCount() - before);

    Trigger("Exit1");
    Trigger("Exit2");
    EXPECT_EQ(Host.Exits, 2);
    std::filesystem::remove_all(dir);
}

TEST_F(MainWindow, StateTabShowsTheInterfacesWhenActivated)
{
    const QColor red(255, 0, 0);
    const QColor normal = Window->palette().color(QPalette::Window);
    Server->Port = FreePort();
    ASSERT_TRUE(Server->StartServer());
    State.VersionText = "1.2.3.4";
    Window->RefreshStateTab();
    EXPECT_EQ(Window->VersionLabel->text().toStdString(), "1.2.3.4");
    EXPECT_EQ(Window->SentCountLabel->text().toStdString(), State.StatSent.AsText());
    EXPECT_EQ(Window->InterfacesLine->text().toStdString(), "HTTP started at port " + std::to_string(Server->Port) + ", SNPP disabled");
    EXPECT_EQ(Window->InterfacesLine->palette().color(QPalette::Window), normal);
    EXPECT_EQ(Window->RoutesLine->text().toStdString(), "GSM interface disabled");

    State.SnppEnabled = true;
    Snpp->SetPort(4444);
    Window->RefreshStateTab();
    EXPECT_EQ(Window->InterfacesLine->text().toStdString(),
              "HTTP started at port " + std::to_string(Server->Port) + ", SNPP not started at port 4444");
    EXPECT_EQ(Window->InterfacesLine->palette().color(QPalette::Window), red);
    EXPECT_TRUE(Window->InterfacesLine->autoFillBackground()) << "the red background is painted";
}

TEST_F(MainWindow, StateTabShowsTheRoutes)
{
    const QColor red(255, 0, 0);
    TPhone connected(TPhoneFamily::SiemensAt), unplugged(TPhoneFamily::SiemensAt);
    connected.Link.Apply({TLinkChange::PortOpened});
    connected.PortNumber.Set("1");
    unplugged.PortNumber.Set("3");
    State.Routes.All()[0].Phone.store(&connected);
    State.Routes.All()[2].Phone.store(&unplugged);
    State.Routes.All()[0].Enabled.store(true);
    State.Routes.All()[2].Enabled.store(true);
    Window->RefreshStateTab();
    EXPECT_EQ(Window->RoutesLine->text().toStdString(), "GSM interface started at ports: COM1");
    EXPECT_EQ(Window->RoutesLine->palette().color(QPalette::Window), red);

    // With no route on, the text changes and the background stays as it was.
    State.Routes.All()[0].Enabled.store(false);
    State.Routes.All()[2].Enabled.store(false);
    Window->RefreshStateTab();
    EXPECT_EQ(Window->RoutesLine->text().toStdString(), "GSM interface disabled");
    EXPECT_EQ(Window->RoutesLine->palette().color(QPalette::Window), red);
    State.Routes.All()[0].Phone.store(nullptr);
    State.Routes.All()[2].Phone.store(nullptr);
}

TEST_F(MainWindow, TickSetsTheUptimeAndTheTickTime)
{
    constexpr int64_t elapsed = ((24 + 2) * 3600 + 3 * 60 + 4) * 1000LL + 500;
    State.StartTime = NowMs() - elapsed;
    State.LastTickTime.store(State.StartTime);
    Window->OnTick();
    EXPECT_EQ(Window->UptimeLabel->text().toStdString(), "1 days 02:03:04");
    EXPECT_GE(State.LastTickTime.load(), State.StartTime + elapsed);
}

// With a font half as large again as the window's own, every label of the State tab keeps its whole
// text inside the tab and clear of the others.
TEST_F(MainWindow, StateTabLabelsNeitherOverlapNorCutOffWithALargeFont)
{
    QFont large = Window->font();
    large.setPixelSize(16); // the window still fits the offscreen 800 x 600 screen
    Window->setFont(large);
    State.SnppEnabled = true;
    Server->Port = 65535;
    Snpp->SetPort(65534);
    State.VersionText = "10.20.30.40";
    Window->ShowMonitor();
    Window->Tabs->setCurrentIndex(1);
    Window->OnTick();
    // The window grows to the tab's new minimum over a few passes of the event loop.
    EXPECT_TRUE(WaitFor([&] { return Window->width() >= Window->minimumSizeHint().width(); }, 2000));

    QWidget* tab = Window->Tabs->currentWidget();
    std::vector<std::pair<QLabel*, QRect>> labels;
    for (QLabel* label : tab->findChildren<QLabel*>()) {
        const QRect box(label->mapTo(tab, QPoint(0, 0)), label->size());
        EXPECT_TRUE(tab->rect().contains(box)) << label->objectName().toStdString() << " cut off by the tab";
        const QSize text = label->pixmap().isNull() ? label->fontMetrics().size(0, label->text())
                                                    : label->pixmap().deviceIndependentSize().toSize();
        EXPECT_GE(label->contentsRect().width(), text.width()) << label->objectName().toStdString();
        EXPECT_GE(label->contentsRect().height(), text.height()) << label->objectName().toStdString();
        for (const auto& [other, otherBox] : labels)
            EXPECT_FALSE(box.intersects(otherBox))
                << label->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
        labels.emplace_back(label, box);
    }
    EXPECT_EQ(labels.size(), 11u);
    EXPECT_EQ(Window->InterfacesLine->text().toStdString(),
              "HTTP not started at port 65535, SNPP not started at port 65534");
    std::filesystem::create_directories(ARTIFACTS_DIR);
    EXPECT_TRUE(Window->grab().save(QString(ARTIFACTS_DIR) + "/desktop-state-tab-large-font.png"));
}

// While the window is shown the counts follow the gateway's within a tick, with no activation.
TEST_F(MainWindow, StateTabRefreshesEverySecondWhileShown)
{
    Window->ShowMonitor();
    WaitFor([&] { return Window->isActiveWindow(); }, 1000);
    WaitFor([] { return false; }, 100); // the activation's own refresh is over
    const std::string before = Window->SentCountLabel->text().toStdString();
    State.StatSent.Increment();
    ASSERT_NE(State.StatSent.AsText(), before);
    EXPECT_TRUE(WaitFor([&] { return Window->SentCountLabel->text().toStdString() == State.StatSent.AsText(); },
                        3000));
}

TEST_F(MainWindow, CloseAndMinimiseOnlyHide)
{
    Window->ShowMonitor();
    ASSERT_TRUE(Window->isVisible());
    EXPECT_FALSE(Window->close()) << "the close is refused";
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Host.Exits, 0);

    Window->ShowMonitor();
    Window->showMinimized();
    EXPECT_TRUE(WaitFor([&] { return !Window->isVisible(); }, 2000));
    EXPECT_FALSE(Window->isMinimized()) << "hidden, not minimised";
    EXPECT_EQ(Host.Exits, 0);
}

TEST_F(MainWindow, RightClickInsideTheWindowOpensTheTrayMenu)
{
    Window->ShowMonitor();
    QWidget* terminal = Window->findChild<QWidget*>("EventView");
    ASSERT_NE(terminal, nullptr);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), terminal->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(terminal, &click);
    EXPECT_TRUE(WaitFor([&] { return Window->TrayMenu->isVisible(); }, 2000));
    Window->TrayMenu->hide();
}

TEST_F(MainWindow, TrayPictureFollowsTheState)
{
    const struct {
        TTrayPicture Picture;
        const char* Name;
    } cases[] = {{TTrayPicture::Main, "main"},
                 {TTrayPicture::PhoneOn, "phoneon"},
                 {TTrayPicture::Request, "request"},
                 {TTrayPicture::RequestPhone, "reqphon"},
                 {TTrayPicture::ServerError, "srverror"}};
    for (const auto& c : cases) {
        Window->SetTrayState(c.Picture);
        EXPECT_EQ(Window->TrayState(), c.Picture);
        EXPECT_STREQ(TrayPictureName(c.Picture), c.Name);
        const QImage picture = Window->TrayIcon->icon().pixmap(16, 16).toImage();
        EXPECT_EQ(picture.pixelColor(8, 1), TrayPictureColor(c.Picture)) << c.Name;
    }
    EXPECT_NE(TrayPictureColor(TTrayPicture::Main), TrayPictureColor(TTrayPicture::PhoneOn));
    EXPECT_NE(TrayPictureColor(TTrayPicture::PhoneOn), TrayPictureColor(TTrayPicture::ServerError));
}
