#pragma once

class THttpConnection;
struct TSiteContext;

// The page "log.htm": the current event log file's rows, newest first, LogPageRows to a page
// ("page" 1 is the newest), in UTF-8 and in their colours. Every request carries the
// administrator's Basic credentials, otherwise it gets the 401 challenge.
inline constexpr int LogPageRows = 50;
void HandleLog(const TSiteContext& Site, THttpConnection& Client);
