#pragma once
#include "api/ApiCall.h"

// POST /api/v1/messages: 202 {"messages": [{"id", "state", "client_ref", "existing"}], "warnings": [...]}.
TApiReply SubmitMessages(const TApiRequest& Request);
// GET /api/v1/messages/{id}: MessageDetailJson.
TApiReply GetMessage(const TApiRequest& Request);
// GET /api/v1/messages?...: {"messages": [MessageSummaryJson...], "next": cursor or null}.
TApiReply ListMessages(const TApiRequest& Request);
// POST /api/v1/messages/{id}/cancel: the message, cancelled; 409 once it is being sent.
TApiReply CancelMessage(const TApiRequest& Request);
// GET /api/v1/inbox?...: {"messages": [ReceivedMessageJson...], "next": cursor or null}.
TApiReply ListInbox(const TApiRequest& Request);
