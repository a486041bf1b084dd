/*
 * Maps each tray picture to its fixed name, with "?" for a value outside the enumeration.
 */
#include "app/TrayPicture.h"

const char* TrayPictureName(TTrayPicture Picture)
{
    switch (Picture) {
    case TTrayPicture::Main:
        return "main";
    case TTrayPicture::PhoneOn:
        return "phoneon";
    case TTrayPicture::Request:
        return "request";
    case TTrayPicture::RequestPhone:
        return "reqphon";
    case TTrayPicture::ServerError:
        return "srverror";
    }
    return "?";
}
