#pragma once

// True when $DISPLAY names an X display this process can connect to. Qt ends the process when
// it cannot reach the display it is given, so the program asks first. When $DISPLAY names a
// display that cannot be reached, says so on standard error (the gateway then runs headless).
bool DesktopDisplayReachable();
