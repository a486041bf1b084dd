#pragma once
#include <string>

#include "web/MessageListing.h"

class THttpConnection;
struct TSiteContext;

// The page "messages.htm": the newest outgoing and received messages, MessagesPageRows to a
// page, filtered by the query fields "state" and "number", older pages from "before" (an id)
// and newer ones from "after".
// Every request carries the administrator's Basic credentials, checked as the setup page
// checks them, otherwise it gets the 401 challenge.
inline constexpr int MessagesPageRows = 50;
void HandleMessages(const TSiteContext& Site, THttpConnection& Client);

// The page's HTML for Query over what List finds.
std::string MessagesPage(const TSiteContext& Site, const TMessageLister& List, const TMessageQuery& Query);
