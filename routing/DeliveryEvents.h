#pragma once
#include "store/MessageRecords.h"

// The events of status reports (kind KindDelivery): what a report matched and did to its
// part, and the state a message took by its reports.
void ReportDeliveryChange(const TDeliveryChange& Change);
void ReportSettled(const TSettledMessage& Settled);
