#pragma once
#include <QApplication>

// The test process's application on Qt's offscreen platform, made on first use.
QApplication& OffscreenApp();
