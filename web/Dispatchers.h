#pragma once
#include <string_view>

class THttpConnection;
struct TSiteContext;

// The three page dispatchers the HTTP server calls (OnGet, OnHead, OnPost). Each counts the
// request in the site's HttpRequests.

// A data-directory file, else a registered page unchanged, else the not-found reply.
void HandleGet(const TSiteContext& Site, THttpConnection& Client);
// The head of a data-directory file's reply, else the not-found reply with its body.
void HandleHead(const TSiteContext& Site, THttpConnection& Client);
// The handler of the registered page, else the not-found reply; a failing handler is
// reported as an error, never sent.
void HandlePost(const TSiteContext& Site, THttpConnection& Client);

// Page as a 200 "text/html; charset=utf-8" reply.
void SendHtml(THttpConnection& Client, std::string_view Page);
// The 404 reply naming Client's Path, reported as kind 31.
void SendNotFound(THttpConnection& Client);
