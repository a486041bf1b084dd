#pragma once

class THttpConnection;
struct TSiteContext;

// Whether Client's request carries the administrator's Basic credentials. Credentials that
// were given count as a login: slowed per address by the site's throttle, and a refusal marks
// the request (StatusCode 401) so that the dispatcher reports it as a failure. A request
// without any is refused without counting.
bool CredentialsAccepted(const TSiteContext& Site, THttpConnection& Client);
