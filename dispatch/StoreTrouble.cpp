#include "dispatch/StoreTrouble.h"

#include "events/ReportEvent.h"
#include "store/MessageStore.h"

TStoreTrouble::TStoreTrouble(std::string Who) : Who(std::move(Who)) {}

void TStoreTrouble::Failed(const EStoreError& Error)
{
    if (!Failing)
        ReportEvent(KindError, Error.what());
    Failing = true;
}

void TStoreTrouble::Answered()
{
    if (Failing)
        ReportEvent(KindState, Who + ": the message store answers again");
    Failing = false;
}
