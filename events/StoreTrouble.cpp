/*
 * Collapses a run of store failures into one error event and one recovery event, with InRun
 * telling whether a run is open.
 */
#include "events/StoreTrouble.h"

#include "events/ReportEvent.h"
#include "text/Cp1251.h"

TStoreTrouble::TStoreTrouble(std::string Who) : Who(std::move(Who)) {}

void TStoreTrouble::Failed(const std::string& Reason)
{
    if (!InRun)
        ReportEvent(KindError, Utf8ToCp1251(Reason));
    InRun = true;
}

void TStoreTrouble::Answered()
{
    if (InRun)
        ReportEvent(KindState, Who + ": the message store answers again");
    InRun = false;
}
