#pragma once
#include <QWidget>
#include <atomic>

class TTerminal;

// The widget that shows a TTerminal: the terminal paints every pixel of it through a
// TQtCanvas, and lines added on any thread ask for one repaint on the main thread.
class TTerminalView : public QWidget {
public:
    TTerminalView(TTerminal& Terminal, QWidget* Parent);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    // Called by the terminal from any thread: posts one update until it has run.
    void Invalidate();

    TTerminal& Terminal;
    std::atomic<bool> RepaintPosted{false};
};
