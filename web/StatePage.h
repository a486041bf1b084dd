#pragma once
#include <string>

class THttpConnection;
struct TSiteContext;

// The page "state.htm" (reached as "state.htm?mode=1"): the version, the HTTP and SNPP
// interfaces, the three routes with their phones' last known state, and the counters. Reads
// state only, asks for no credentials and reads no form field.
void HandleState(const TSiteContext& Site, THttpConnection& Client);

// The page HandleState sends: "state.htm" filled with the rows of "state1.htm" (interfaces),
// "state2.htm" (routes) and "state3.htm" (counters). Texts the phones reported are shown
// HTML-escaped in UTF-8; the "<br>" between the lines of a cell is the page's own.
std::string StatePage(const TSiteContext& Site);
