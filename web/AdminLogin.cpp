/*
 * Checks the request's authorization header against the site's administrator name and password,
 * through the login throttle when the site has one.
 */
#include "web/AdminLogin.h"

#include "auth/LoginThrottle.h"
#include "http/HttpConnection.h"
#include "web/SetupPage.h"
#include "web/SiteContext.h"
#include "web/SiteTexts.h"

bool CredentialsAccepted(const TSiteContext& Site, THttpConnection& Client)
{
    const std::string authorization = Client.Request.GetHeader("authorization");
    if (authorization.empty())
        return false;
    // Wrapped as a callable so that the throttle can be handed the check itself; without a
    // throttle it runs directly.
    const auto check = [&] { return SetupCredentialsMatch(authorization, Site.AdminUser, Site.AdminPassword); };
    const bool accepted =
        Site.LoginThrottle != nullptr ? Site.LoginThrottle->Attempt(Client.Request.PeerAddress, check) : check();
    if (!accepted)
        Client.Request.StatusCode = SiteTexts::LoginRefusedStatus;
    return accepted;
}

