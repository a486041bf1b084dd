#pragma once
#include <QIcon>
#include <QPixmap>

#include "app/TrayPicture.h"

// The picture's main colour, which fills most of it (the tests tell the pictures apart by it).
QColor TrayPictureColor(TTrayPicture Picture);

// The tray picture, painted at the usual icon sizes.
QIcon TrayPicture(TTrayPicture Picture);

// The application's own icon ("MAINICON") and the picture of the State tab (101 x 120).
QIcon MainIcon();
QPixmap StatePicture();
