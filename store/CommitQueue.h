#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What a commit queue drives: one database connection's transaction operations. Each throws
// EStoreError (store/MessageStore.h) when the database refuses. The queue opens one savepoint
// level at most: each work's changes in their own.
class TTransactionControl {
public:
    virtual ~TTransactionControl() = default;
    // A write transaction (the database's write lock, where it has one).
    virtual void Begin() = 0;
    // Durable when it returns.
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void Savepoint() = 0;
    // Keeps what was done since the savepoint and closes it.
    virtual void ReleaseSavepoint() = 0;
    // Undoes what was done since the savepoint, which stays open.
    virtual void RollbackToSavepoint() = 0;
};

// Group commit on one connection: one writer at a time, and the works that come while a group
// runs go together into the next transaction, each in its own savepoint (a work alone in its
// transaction needs none: it commits or rolls back as the work says). No thread of its own:
// the caller that finds no group running leads, running the queued works (the oldest first, at
// most MaxWorks a transaction) and committing them, group after group until its own work's group
// is answered; it then hands the lead to the oldest caller still waiting.
class TCommitQueue {
public:
    // Works a transaction takes at most. 50 callers settle into groups of about half of them (the
    // others queue while one commits): bounds from 32 up measured the same, 16 a tenth slower, 8
    // a third (bench/CommitQueueBench.cpp); the bound keeps a transaction, and the wait of the
    // callers behind it, short.
    static constexpr size_t DefaultMaxWorks = 64;

    explicit TCommitQueue(TTransactionControl& Control, size_t MaxWorks = DefaultMaxWorks);
    TCommitQueue(const TCommitQueue&) = delete;
    TCommitQueue& operator=(const TCommitQueue&) = delete;

    // Runs Work in a transaction shared with the works queued meanwhile, after those before it,
    // whose changes it sees. Work may run on another caller's thread: it must not call Run, nor
    // wait for a lock a caller may hold while it calls Run. Its changes are kept when it returns
    // true, undone when it returns false or throws; what it threw is rethrown here. Returns when
    // its group has committed (its changes durable); throws EStoreError when the group could not
    // begin or commit, nothing of it kept. Every caller of a failed group is told, those whose
    // work kept nothing too: what their work read of the others' changes never was.
    void Run(const std::function<bool()>& Work);

private:
    struct TTicket;

    // Runs groups while Own is not answered; Hold is held on entry and on return.
    void Lead(std::unique_lock<std::mutex>& Hold, const TTicket& Own);
    // Group's works in one transaction, committed; why it failed, nothing when it committed.
    std::optional<std::string> RunGroup();
    void RunInSavepoint(TTicket& Ticket);

    TTransactionControl& Control;
    const size_t MaxWorks;

    std::mutex Lock;
    std::deque<TTicket*> Waiting; // under Lock: works not yet taken into a group, oldest first
    bool Leading = false;         // under Lock: a caller runs groups
    // The leader's: the works of the group it runs, each ticket its own until answered.
    std::vector<TTicket*> Group;
};
