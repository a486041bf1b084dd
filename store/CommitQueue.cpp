#include "store/CommitQueue.h"

#include <exception>

#include "store/MessageStore.h"

// One caller's work and its answer. It lives on the caller's stack: the caller waits until it is
// answered, and the leader wakes it under Lock, so it is never woken after it returned.
struct TCommitQueue::TTicket {
    explicit TTicket(const std::function<bool()>& Work) : Work(Work) {}

    const std::function<bool()>& Work;
    std::condition_variable Wake; // answered, or no caller leads
    bool Answered = false;        // under Lock
    // Written by the leader before it answers, read by the caller after.
    std::exception_ptr WorkError;
    std::optional<std::string> GroupFailure;

    // Whether Work's changes are to be kept.
    bool Keeps()
    {
        try {
            return Work();
        } catch (...) {
            WorkError = std::current_exception();
            return false;
        }
    }
};

TCommitQueue::TCommitQueue(TTransactionControl& Control, size_t MaxWorks) : Control(Control), MaxWorks(MaxWorks)
{
    Group.reserve(MaxWorks);
}

void TCommitQueue::Run(const std::function<bool()>& Work)
{
    TTicket ticket{Work};
    {
        std::unique_lock hold(Lock);
        Waiting.push_back(&ticket);
        ticket.Wake.wait(hold, [&] { return ticket.Answered || !Leading; });
        if (!ticket.Answered)
            Lead(hold, ticket);
    }
    if (ticket.WorkError)
        std::rethrow_exception(ticket.WorkError);
    if (ticket.GroupFailure)
        throw EStoreError(*ticket.GroupFailure);
}

void TCommitQueue::Lead(std::unique_lock<std::mutex>& Hold, const TTicket& Own)
{
    Leading = true;
    while (!Own.Answered) {
        Group.clear();
        while (!Waiting.empty() && Group.size() < MaxWorks) {
            Group.push_back(Waiting.front());
            Waiting.pop_front();
        }
        Hold.unlock();
        const std::optional<std::string> failure = RunGroup();
        Hold.lock();
        for (TTicket* ticket : Group) {
            ticket->GroupFailure = failure;
            ticket->Answered = true;
            ticket->Wake.notify_one();
        }
    }
    Leading = false;
    if (!Waiting.empty())
        Waiting.front()->Wake.notify_one();
}

std::optional<std::string> TCommitQueue::RunGroup()
{
    try {
        Control.Begin();
        if (Group.size() > 1) {
            for (TTicket* ticket : Group)
                RunInSavepoint(*ticket);
        } else if (!Group.front()->Keeps()) {
            // A work alone needs no savepoint: the transaction is its own.
            Control.Rollback();
            return std::nullopt;
        }
        Control.Commit();
        return std::nullopt;
    } catch (const std::exception& Error) {
        // The next group begins on a clean connection; when even this fails, its Begin says so.
        try {
            Control.Rollback();
        } catch (const std::exception&) {
        }
        return Error.what();
    }
}

void TCommitQueue::RunInSavepoint(TTicket& Ticket)
{
    Control.Savepoint();
    if (!Ticket.Keeps())
        Control.RollbackToSavepoint();
    Control.ReleaseSavepoint();
}
