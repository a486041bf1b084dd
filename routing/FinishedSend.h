#pragma once
#include "phone/PhoneResult.h"
#include "store/MessageRecorder.h"

struct TOutgoingText;

// The record of Sms sent through route RouteNo with Result.
TFinishedSend FinishedSendOf(const TOutgoingText& Sms, int RouteNo, TPhoneResult Result);
