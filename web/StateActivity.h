#pragma once
#include <string>

struct TRoute;

// The state page's cells of what a route's phone is doing: the word for a route whose port is
// open ("started" once its phone answered) and the moments of its last send, last received
// message and last error, HTML in UTF-8.
std::string OpenPortCell(const TRoute& Route);

struct TActivityCells {
    std::string LastSent;
    std::string LastReceived;
    std::string LastError;
};
TActivityCells ActivityCells(const TRoute& Route);
