/*
 * Maps each severity to a fixed lower-case word; a value outside the enum gives "?".
 */
#include "events/EventSeverity.h"

const char* EventSeverityName(TEventSeverity Severity)
{
    switch (Severity) {
    case TEventSeverity::Error:
        return "error";
    case TEventSeverity::Warning:
        return "warning";
    case TEventSeverity::Notice:
        return "notice";
    }
    return "?";
}
