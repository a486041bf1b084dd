/*
 * Starts a program in a process group of its own, trades data with it over two pipes and reports
 * how it ended. RunChild opens the pipes, Spawn launches the child on their far ends, Exchange
 * feeds input and collects output in one poll loop, and Reap fetches the wait status. Exchange and
 * Reap share one deadline, so time spent on output is taken from the time left for exit. When
 * either of them gives up, the whole group is killed and the child is still waited for, so no
 * zombie stays behind.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/SystemResult.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

// This process's environment with Extra set over it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& Extra)
{
    std::map<std::string, std::string> byName;
    // Keyed by the text before "=", so a later entry replaces an earlier one of the same name:
    // "LANG=C" in Extra displaces an inherited "LANG=de". An entry without "=" is its own key,
    // because substr with npos takes the whole string.
    const auto add = [&](const std::string& Entry) { byName[Entry.substr(0, Entry.find('='))] = Entry; };
    for (char** entry = environ; *entry != nullptr; ++entry)
        add(*entry);
    for (const std::string& entry : Extra)
        add(entry);
    std::vector<std::string> merged;
    for (auto& [name, entry] : byName)
        merged.push_back(std::move(entry));
    return merged;
}

// The null-terminated array that posix_spawnp expects. The pointers reach into Strings, which must
// outlive the result and stay unmodified while it is used.
std::vector<char*> Pointers(std::vector<std::string>& Strings)
{
    std::vector<char*> pointers;
    for (std::string& s : Strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct TPipe {
    int Read = -1;
    int Write = -1;
};

bool OpenPipe(TPipe& Pipe)
{
    int fds[2];
    // Close-on-exec keeps a child started by another thread from inheriting these ends, which
    // would hold the pipe open after its real users had gone.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    Pipe = {fds[0], fds[1]};
    return true;
}

// Leaves -1 behind, so closing the same variable again does nothing. RunChild depends on this when
// Exchange has already closed an end.
void Close(int& Fd)
{
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
}

// posix_spawnp with the child's descriptors, group and signals set; its pid, or the errno.
int Spawn(const TChildRun& Run, const TPipe& In, const TPipe& Out, pid_t& Pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so descriptors 0, 1 and 2 survive the exec while the
    // pipe ends themselves do not.
    posix_spawn_file_actions_adddup2(&actions, In.Read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, Out.Write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, Out.Write, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Group 0 means a new group whose id is the child's pid, which is what lets RunChild kill it
    // and its descendants there through -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The mask, default signals and group set above take effect only through these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<std::string> argv = Run.Argv;
    std::vector<std::string> environment = MergedEnvironment(Run.Environment);
    // The temporary pointer arrays live until the call returns, and the strings they point into
    // live until the end of the function. The error comes back as the return value, not in errno.
    const int code = ::posix_spawnp(&Pid, argv[0].c_str(), &actions, &attributes, Pointers(argv).data(),
                                    Pointers(environment).data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return code;
}

// Clamped at 0, since poll takes a negative timeout as "wait forever".
int MsUntil(TClock::time_point Deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Writes to the child's input with SIGPIPE held back on this thread: a child that has gone
// makes the write fail with EPIPE instead of ending this process.
ssize_t WriteWithoutSigpipe(int Fd, const char* Data, size_t Size)
{
    sigset_t pipe, before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &before);
    const ssize_t n = ::write(Fd, Data, Size);
    const int error = errno;
    // The failed write left a SIGPIPE pending on this thread. It is collected here with a zero
    // timeout, because restoring the old mask with it still pending would deliver it.
    if (n < 0 && error == EPIPE) {
        const timespec now{0, 0};
        while (::sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // The signal calls above may have changed errno, and Exchange decides from it whether to close
    // the input.
    errno = error;
    return n;
}

// Feeds Input to In and reads Out into Result until Out ends or Deadline passes; true when
// the output ended in time.
bool Exchange(const TChildRun& Run, int& In, int& Out, TChildResult& Result, TClock::time_point Deadline)
{
    size_t written = 0;
    // With nothing to send, closing now gives the child end of file at once instead of leaving it
    // waiting for input.
    if (Run.Input.empty())
        Close(In);
    while (Out >= 0) {
        // Input and output share one poll, so a child that fills its output pipe before reading
        // its input cannot deadlock with this loop. Out comes first so that a count of 1 leaves In
        // out once it is closed.
        pollfd fds[2] = {{Out, POLLIN, 0}, {In, POLLOUT, 0}};
        const int ready = ::poll(fds, In >= 0 ? 2 : 1, MsUntil(Deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        if (In >= 0 && fds[1].revents != 0) {
            const ssize_t n = WriteWithoutSigpipe(In, Run.Input.data() + written, Run.Input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            // A child that does not read all of it closed its end: the rest is dropped.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == Run.Input.size())
                Close(In);
        }
        if (fds[0].revents != 0) {
            char buffer[4096];
            const ssize_t n = ::read(Out, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // End of output comes when the last holder of the write end closes it. A descendant
            // that keeps it open therefore holds this loop until the deadline, even after the
            // child itself has exited.
            if (n <= 0) {
                Close(Out);
                break;
            }
            // Reading goes on past the limit so that the child does not block on a full pipe. With
            // a limit of 4096, 4000 bytes kept and 300 just read, room is 96 and the other 204 are
            // dropped.
            const size_t room = Run.OutputLimit - std::min(Run.OutputLimit, Result.Output.size());
            Result.Output.append(buffer, std::min(room, static_cast<size_t>(n)));
        }
    }
    return true;
}

// Waits for Pid until Deadline; true with its wait status when it ended.
bool Reap(pid_t Pid, TClock::time_point Deadline, int& Status)
{
    for (;;) {
        // WNOHANG returns 0 while the child still runs. The status is asked for before the
        // deadline is checked, so a child that has already ended is reaped even when no time is
        // left.
        const pid_t done = ::waitpid(Pid, &Status, WNOHANG);
        if (done == Pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        if (MsUntil(Deadline) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

const char* ChildEndName(TChildEnd End)
{
    switch (End) {
    case TChildEnd::Exited: return "exited";
    case TChildEnd::Signalled: return "signalled";
    case TChildEnd::TimedOut: return "timed out";
    case TChildEnd::NotStarted: return "not started";
    }
    return "?";
}

TChildResult RunChild(const TChildRun& Run)
{
    TChildResult result;
    // End keeps its default of NotStarted on this and the other early returns, which set Error
    // alone.
    if (Run.Argv.empty()) {
        result.Error = TSystemError(ENOENT).Text();
        return result;
    }
    TPipe in, out;
    if (!OpenPipe(in) || !OpenPipe(out)) {
        result.Error = TSystemError(errno).Text();
        Close(in.Read);
        Close(in.Write);
        return result;
    }
    pid_t pid = 0;
    const int code = Spawn(Run, in, out, pid);
    // The parent's copies of the child's ends have to go: while out.Write stayed open here,
    // reading would not reach the end of output, and an open in.Read would keep writes from
    // failing once the child had gone.
    Close(in.Read);
    Close(out.Write);
    // Written only when poll says there is room, never blocking on a child that does not read.
    ::fcntl(in.Write, F_SETFL, O_NONBLOCK);
    if (code != 0) {
        result.Error = TSystemError(code).Text();
        Close(in.Write);
        Close(out.Read);
        return result;
    }
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(Run.TimeLimitMs);
    const bool ended = Exchange(Run, in.Write, out.Read, result, deadline);
    Close(in.Write);
    Close(out.Read);
    int status = 0;
    // The negative pid kills the whole group, including descendants that hold the output open. The
    // waitpid after it may block, as SIGKILL ends the child shortly. Output gathered so far stays
    // in the result.
    if (!ended || !Reap(pid, deadline, status)) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        result.End = TChildEnd::TimedOut;
        return result;
    }
    if (WIFEXITED(status)) {
        result.End = TChildEnd::Exited;
        result.Status = WEXITSTATUS(status);
    } else {
        result.End = TChildEnd::Signalled;
        result.Status = WTERMSIG(status);
    }
    return result;
}
