#pragma once
#include <QIcon>
#include <QPixmap>

// The tray pictures by state, the parameter of the tray-state message:
//   0 "main", 1 "phoneon", 2 "request", 3 "reqphon", 4 "srverror"; any other value "main".
const char* TrayPictureName(int State);

// The picture's main colour, which fills most of it (the tests tell the pictures apart by it).
QColor TrayPictureColor(int State);

// The tray picture for State, painted at the usual icon sizes.
QIcon TrayPicture(int State);

// The application's own icon ("MAINICON") and the picture of the State tab (101 x 120).
QIcon MainIcon();
QPixmap StatePicture();
