#pragma once
#include <string>
#include <vector>

// A PostgreSQL 15 server of its own for one test: a cluster made by initdb in a temporary
// directory, run by pg_ctl as an unprivileged user (nobody when the test runs as root) on a
// free loopback port and a socket in that directory, stopped and removed on destruction.
// The user qarn owns the database qarn; the socket trusts it, TCP asks for Password.
class TPostgresServer {
public:
    static constexpr const char* Password = "Pg-secret-7";
    // Whether commits reach the disk: tests do without, a benchmark of durable commits not.
    enum class TSync { Off, On };

    explicit TPostgresServer(TSync Sync = TSync::Off);
    ~TPostgresServer();
    TPostgresServer(const TPostgresServer&) = delete;
    TPostgresServer& operator=(const TPostgresServer&) = delete;

    // Why the server could not start; empty when it runs.
    const std::string& SkipReason() const { return Failure; }
    int Port() const { return PortNo; }
    // The database over TCP with the password in the URL.
    std::string Url() const;
    // The database over the socket directory, trusted without a password.
    std::string SocketUrl() const;
    // A new empty database of the same server; its socket URL.
    std::string NewDatabase(const std::string& Name);

    // The server stopped at once (as a crash would) and started again on the same port.
    void Stop();
    void Start();

private:
    // Runs Args (a program of the server's bin directory first) as the cluster's user; its output
    // goes to the directory's log. True when it exited with 0.
    bool Run(const std::vector<std::string>& Args);

    std::string Dir; // ends with "/"
    int PortNo = 0;
    TSync Sync;
    std::string Failure;
};
