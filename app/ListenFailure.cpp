/*
 * Builds the tail of a listen error: port 80 with EACCES gets the advice, port 8080 with EACCES
 * only the system's text.
 */
#include "app/ListenFailure.h"

#include <cerrno>

namespace {

constexpr int FirstFreePort = 1024;

} // namespace

std::string ListenFailureCause(int Port, const TSystemError& Error)
{
    std::string cause = ": " + Error.Text();
    if (Error.Code() == EACCES && Port < FirstFreePort)
        cause += " (a port below 1024 needs privilege: use a port of 1024 or more, or give the program the "
                 "CAP_NET_BIND_SERVICE capability)";
    return cause;
}
