#include "desktop/TerminalView.h"

#include <QPainter>

#include "ui/Terminal.h"
#include "desktop/QtCanvas.h"

TTerminalView::TTerminalView(TTerminal& Terminal, QWidget* Parent) : QWidget(Parent), Terminal(Terminal)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // the terminal fills every pixel itself
    setFont(TerminalFont());
    Terminal.SetSize(width(), height());
    Terminal.SetOnInvalidate([this] { Invalidate(); });
}

void TTerminalView::Invalidate()
{
    if (RepaintPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        RepaintPosted.store(false);
        update();
    }, Qt::QueuedConnection);
}

void TTerminalView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TQtCanvas canvas(painter, font(), palette());
    Terminal.Paint(canvas);
}

void TTerminalView::resizeEvent(QResizeEvent*) { Terminal.SetSize(width(), height()); }
