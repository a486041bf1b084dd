/*
 * Reduces a stream of store outcomes to one report per change, with InRun as its memory.
 */
#include "dispatch/StoreTrouble.h"

#include "events/ReportEvent.h"
#include "store/MessageStore.h"

TStoreTrouble::TStoreTrouble(std::string Who) : Who(std::move(Who)) {}

void TStoreTrouble::Failed(const EStoreError& Error)
{
    // Later errors of a run are dropped, even with another text.
    if (!InRun)
        ReportEvent(KindError, Error.what());
    InRun = true;
}

void TStoreTrouble::Answered()
{
    if (InRun)
        ReportEvent(KindState, Who + ": the message store answers again");
    InRun = false;
}
