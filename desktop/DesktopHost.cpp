#include "desktop/DesktopHost.h"

#include <QMessageBox>
#include <QThread>
#include <thread>

#include "app/EndProcess.h"
#include "app/MainLoop.h"
#include "app/MainMessages.h"
#include "text/Cp1251.h"
#include "desktop/TrayPictures.h"
#include "desktop/MainWindow.h"

namespace {

char ProgramName[] = "qarn";
// How long the forwarding thread waits on the queue before it waits again.
constexpr int ForwardWaitMs = 60000;

} // namespace

// Qt sees only the program name: the gateway's own words are not Qt options.
TDesktopHost::TDesktopHost(TGatewayState& State) : State(State), Args{ProgramName, nullptr}
{
    Application = std::make_unique<QApplication>(ArgCount, Args);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(MainIcon());
    MainWindow = new TMainWindow(*this, State);
    ForwardMainMessages();
}

void TDesktopHost::ForwardMainMessages()
{
    std::thread([this] {
        for (;;) {
            const auto message = MainMessages().Take(ForwardWaitMs);
            if (!message)
                continue;
            QMetaObject::invokeMethod(
                MainWindow, [this, posted = *message] { DispatchMainMessage(*this, State, posted); },
                Qt::QueuedConnection);
        }
    }).detach();
}

void TDesktopHost::RunMainLoop()
{
    MainWindow->AddTrayIcon();
    QApplication::exec();
}

void TDesktopHost::SetTrayState(TTrayPicture Picture) { MainWindow->SetTrayState(Picture); }

void TDesktopHost::ShowFatalError(const std::string& Message)
{
    MainWindow->AddTrayIcon();
    QMessageBox box(QMessageBox::Critical, "Error", QString::fromStdString("Program failed\n" + Cp1251ToUtf8(Message)),
                    QMessageBox::Ok, MainWindow);
    box.exec();
}

void TDesktopHost::Exit()
{
    if (QThread::currentThread() == QApplication::instance()->thread())
        MainWindow->RemoveTrayIcon();
    EndProcess(0);
}
