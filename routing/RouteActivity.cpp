/*
 * Keeps a route's last moments under one lock, so a snapshot never pairs an error text with
 * another error's moment.
 */
#include "routing/RouteActivity.h"

void TRouteActivity::NoteSent(int64_t NowMs)
{
    std::lock_guard<std::mutex> guard(Lock);
    Last.LastSentMs = NowMs;
}

void TRouteActivity::NoteReceived(int64_t NowMs)
{
    std::lock_guard<std::mutex> guard(Lock);
    Last.LastReceivedMs = NowMs;
}

void TRouteActivity::NoteError(std::string Text, int64_t NowMs)
{
    std::lock_guard<std::mutex> guard(Lock);
    // The old text moves into the parameter, which outlives guard, and is freed after the lock is
    // released.
    Last.LastError.swap(Text);
    Last.LastErrorMs = NowMs;
}

TActivitySnapshot TRouteActivity::Snapshot() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Last;
}
