#pragma once
#include <string>
#include <string_view>

class THttpConnection;
struct THttpRequest;
struct TSiteContext;

// What every text gets appended unless the suffix is off: two blanks, "ip:" and the client's
// address ("  ip:127.0.0.1"). The longest text the form takes is sms/SendInput's MaxTextBytes.
std::string AddressSuffix(const std::string& PeerAddress);

// The send page's whole work but the reply: checks "p2" (1 to 1024 bytes, UTF-8) and "p1"
// (a number above 0, at most 20 characters, trimmed), appends "  ip:" and the client's
// address to the text, sends it through the route SelectRoute names (RouteSend, which tells
// the site's RouteBusy), reports and counts the outcome (the site's Sent or NotSent, once per
// call) and gives the page: "sentok.htm" or "senterr.htm" filled with the result text, which
// shows the number and the text HTML-escaped.
std::string SendPage(const TSiteContext& Site, const THttpRequest& Request);

// The handler of "send.htm": SendPage, sent as the reply; when the site's send page needs the
// administrator, a request without the credentials gets the challenge and sends nothing.
void HandleSend(const TSiteContext& Site, THttpConnection& Client);
