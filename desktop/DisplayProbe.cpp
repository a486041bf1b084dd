#include "desktop/DisplayProbe.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

bool DesktopDisplayReachable()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reachable)
        std::fprintf(stderr, "qarn: cannot connect to display %s, running headless\n", display);
    return reachable;
}
