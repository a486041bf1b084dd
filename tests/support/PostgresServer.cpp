/*
 * Runs a throwaway PostgreSQL 15 cluster under a temporary directory, for as long as the object
 * lives. The constructor prepares the directory, then runs initdb, pg_ctl start and createdb in
 * that order; the first two need the directory's ownership settled, and createdb needs a running
 * server. Each step is skipped once Failure is set, so a failed setup leaves a reason there and
 * throws nothing. The PostgreSQL programs all go through Run, which waits for them and reports
 * only success or failure.
 */
#include "tests/support/PostgresServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr const char* BinDir = "/usr/lib/postgresql/15/bin/";
constexpr const char* ClusterUser = "nobody";

// Binding to port 0 makes the kernel pick an unused port, which getsockname reads back; 0 comes
// back if either call fails.
int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// The user the cluster runs as: initdb refuses root.
const passwd* ClusterAccount() { return ::geteuid() == 0 ? ::getpwnam(ClusterUser) : nullptr; }

} // namespace

TPostgresServer::TPostgresServer(TSync Sync) : Sync(Sync)
{
    if (!std::filesystem::exists(std::string(BinDir) + "initdb")) {
        Failure = std::string("PostgreSQL 15 is not installed (no ") + BinDir + "initdb)";
        return;
    }
    if (::geteuid() == 0 && !ClusterAccount()) {
        Failure = std::string("no user ") + ClusterUser + " to run PostgreSQL as";
        return;
    }
    char pattern[] = "/tmp/qarn-pg-XXXXXX";
    if (!::mkdtemp(pattern)) {
        Failure = "mkdtemp failed";
        return;
    }
    Dir = std::string(pattern) + "/";
    // mkdtemp makes the directory with mode 0700, so under root the cluster's user could not enter
    // it without becoming its owner.
    if (const passwd* account = ClusterAccount())
        if (::chown(pattern, account->pw_uid, account->pw_gid) != 0)
            Failure = "can not give " + Dir + " to " + ClusterUser;
    std::ofstream(Dir + "password") << Password << "\n";
    if (const passwd* account = ClusterAccount())
        if (::chown((Dir + "password").c_str(), account->pw_uid, account->pw_gid) != 0)
            Failure = "can not give the password file to " + std::string(ClusterUser);
    PortNo = FreeLoopbackPort();
    // Socket connections are trusted and TCP ones need the password, which is why Url carries it
    // and SocketUrl does not.
    if (Failure.empty() && !Run({"initdb", "-D", Dir + "data", "-U", "qarn", "--pwfile=" + Dir + "password", "-E",
                                 "UTF8", "--no-locale", "-N", "--auth-local=trust", "--auth-host=scram-sha-256"}))
        Failure = "initdb failed: see " + Dir + "log";
    if (Failure.empty())
        Start();
    if (Failure.empty() && !Run({"createdb", "-h", Dir, "-p", std::to_string(PortNo), "-U", "qarn", "qarn"}))
        Failure = "createdb failed: see " + Dir + "log";
}

TPostgresServer::~TPostgresServer()
{
    // Dir is still empty when the constructor returned before making the directory: no server to
    // stop, nothing to remove.
    if (Dir.empty())
        return;
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
}

std::string TPostgresServer::Url() const
{
    return "postgresql://qarn:" + std::string(Password) + "@127.0.0.1:" + std::to_string(PortNo) + "/qarn";
}

std::string TPostgresServer::SocketUrl() const
{
    // The server's socket lies in Dir itself (-k in Start); the host is given without the trailing
    // slash.
    return "postgresql:///qarn?host=" + Dir.substr(0, Dir.size() - 1) + "&port=" + std::to_string(PortNo) +
           "&user=qarn";
}

std::string TPostgresServer::NewDatabase(const std::string& Name)
{
    Run({"createdb", "-h", Dir, "-p", std::to_string(PortNo), "-U", "qarn", Name});
    const std::string url = SocketUrl();
    // Keeps the query part, from "?host=" on, and puts the new name in place of "qarn".
    return "postgresql:///" + Name + url.substr(url.find('?'));
}

// An immediate stop skips the shutdown checkpoint, so a later Start on this data goes through
// crash recovery.
void TPostgresServer::Stop() { Run({"pg_ctl", "-D", Dir + "data", "-m", "immediate", "-w", "stop"}); }

void TPostgresServer::Start()
{
    const std::string options = "-p " + std::to_string(PortNo) + " -k " + Dir +
                                " -c listen_addresses=127.0.0.1 -c fsync=" + (Sync == TSync::On ? "on" : "off") +
                                " -c max_connections=40";
    if (!Run({"pg_ctl", "-D", Dir + "data", "-l", Dir + "server.log", "-w", "-t", "60", "-o", options, "start"}))
        Failure = "pg_ctl start failed: see " + Dir + "server.log";
}

bool TPostgresServer::Run(const std::vector<std::string>& Args)
{
    const std::string program = BinDir + Args.front();
    const std::string log = Dir + "log";
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // Opened before the change of user, while the child still has the caller's rights.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // The group goes first: after setuid the process may no longer change it.
        if (const passwd* account = ClusterAccount())
            if (::setgid(account->pw_gid) != 0 || ::setuid(account->pw_uid) != 0)
                ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (size_t i = 1; i < Args.size(); ++i)
            argv.push_back(const_cast<char*>(Args[i].c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal counts as failure, as do the child's own 126 and 127.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
