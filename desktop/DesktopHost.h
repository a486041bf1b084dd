#pragma once
#include <QApplication>
#include <memory>

#include "app/Host.h"

struct TGatewayState;
class TMainWindow;

// The host with the tray icon and the main window (Qt 6 Widgets). Messages posted to the main
// thread's queue are handed to Qt's loop in order, so they are also handled while a modal box
// runs. Made on the main thread; only Exit may be called from another.
class TDesktopHost : public THost {
public:
    // The window shows State and its terminal.
    explicit TDesktopHost(TGatewayState& State);

    void RunMainLoop() override;
    void SetTrayState(TTrayPicture Picture) override;
    // A modal box, caption "Error": "Program failed", a line break and Message. The tray icon
    // is there first, so it shows the failure while the box is up.
    void ShowFatalError(const std::string& Message) override;
    void Exit() override;

private:
    // Started once: takes each posted message off the queue and has the main thread run it.
    void ForwardMainMessages();

    TGatewayState& State;
    int ArgCount = 1;
    char* Args[2];
    std::unique_ptr<QApplication> Application;
    TMainWindow* MainWindow = nullptr;
};
