#pragma once
#include <vector>

#include "web/MessageListing.h"

class TMessageStore;

// What the messages page asks of Store: a state it does not know finds nothing. Throws
// EStoreError when the store cannot answer.
std::vector<TListedMessage> ListStored(TMessageStore& Store, const TMessageQuery& Query);
