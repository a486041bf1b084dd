/*
 * Turns operation and answer codes into fixed words; both functions return string literals, which
 * live as long as the program and are never freed.
 */
#include "snpp/SnppQuery.h"

const char* SnppOperationName(TSnppOperation Operation)
{
    switch (Operation) {
    case TSnppOperation::Login:
        return "login";
    case TSnppOperation::CheckPager:
        return "pager check";
    case TSnppOperation::Send:
        return "send";
    case TSnppOperation::Activate:
        return "activate";
    case TSnppOperation::Deactivate:
        return "deactivate";
    case TSnppOperation::Connect:
        return "connection check";
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return "?";
}

const char* SnppAnswerName(TSnppAnswer Answer)
{
    switch (Answer) {
    case TSnppAnswer::Accepted:
        return "accepted";
    case TSnppAnswer::Refused:
        return "refused";
    case TSnppAnswer::Failed:
        return "failed";
    }
    return "?";
}
