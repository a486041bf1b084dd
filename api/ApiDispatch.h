#pragma once

class THttpConnection;
struct TApiContext;

// Answers Client when its path is the API's (under "api/", "healthz" or "metrics"), through
// the call table; false, with nothing sent, for every other path. Counts the request in the
// context's HttpRequests.
bool HandleApiRequest(const TApiContext& Api, THttpConnection& Client);
