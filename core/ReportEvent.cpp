#include "core/ReportEvent.h"

// Placeholder until the terminal view and the event log exist: events go nowhere.
void ReportEvent(int, const std::string&) {}
