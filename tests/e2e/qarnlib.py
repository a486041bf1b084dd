"""Shared fixtures of the end-to-end tests: a gateway in a temporary home, free ports,
and the settings tool. Every test talks to what it starts over loopback only."""

import argparse
import base64
import ctypes
import fcntl
import os
import random
import shutil
import signal
import socket
import subprocess
import tempfile
import time

QARN = os.environ.get("QARN_BIN", "qarn")
PHONESIM = os.environ.get("QARN_PHONESIM", "qarn-phonesim")


def use_build(build):
    """Points these helpers at the gateway and the simulator of the build directory build."""
    global QARN, PHONESIM
    QARN = os.path.join(build, "qarn")
    PHONESIM = os.path.join(build, "tools", "phonesim", "qarn-phonesim")


def count_arguments(default, brief):
    """A load script's --build, --count and --brief, the helpers pointed at the build; the
    options and the count to run (brief's under --brief)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--count", type=int, default=default)
    parser.add_argument("--brief", action="store_true", help="a short run that proves the bench works")
    args = parser.parse_args()
    use_build(args.build)
    return args, brief if args.brief else args.count


_PORT_PICKER = random.SystemRandom()  # not the module's generator, which tests may seed


def _ephemeral_low():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


_PORT_CLAIMS_DIR = os.path.join(tempfile.gettempdir(), "qarn-test-ports")
_port_claims = []  # the claims' open files: a claim lasts while this process lives


def _claim_port(port):
    """Whether this process now holds port's claim: one test process at a time may use a port,
    so two tests started together never pick the same one between its choice and its bind."""
    os.makedirs(_PORT_CLAIMS_DIR, exist_ok=True)
    claim = open(os.path.join(_PORT_CLAIMS_DIR, str(port)), "a")
    try:
        fcntl.flock(claim, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        claim.close()
        return False
    _port_claims.append(claim)
    return True


def free_port():
    """A TCP port that was free a moment ago on the wildcard address and that no other test
    process has claimed, taken below the system's ephemeral range so that no outgoing connection
    of a parallel test takes it while a gateway under test has it closed (a restart in place
    binds it again)."""
    high = _ephemeral_low() - 1
    while True:
        port = _PORT_PICKER.randint(max(1024, high - 12000), high)
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
            try:
                s.bind(("0.0.0.0", port))
            except OSError:
                continue
        if _claim_port(port):
            return port


def wait_for(predicate, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError("timed out waiting for " + what)


def stop_process(proc):
    """SIGTERM, then SIGKILL when it has not ended within 10 s; returns the exit status."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return proc.returncode


PG_BIN = "/usr/lib/postgresql/15/bin/"


class PostgresServer:
    """A PostgreSQL 15 server of its own: a cluster made by initdb in a temporary directory,
    run by pg_ctl as nobody when the tests run as root, on a free loopback port and a socket
    in that directory. The user qarn owns the database qarn; the socket trusts it, TCP asks
    for PASSWORD. skip_reason says why it could not start (None when it runs); remove()
    stops it and deletes the directory."""

    PASSWORD = "Pg-secret-7"

    def __init__(self):
        self.skip_reason = None
        self.dir = None
        if not os.path.exists(PG_BIN + "initdb"):
            self.skip_reason = "PostgreSQL 15 is not installed (no %sinitdb)" % PG_BIN
            return
        self.dir = tempfile.mkdtemp(prefix="qarn-pg-")
        self.port = free_port()
        password = os.path.join(self.dir, "password")
        with open(password, "w") as f:
            f.write(self.PASSWORD + "\n")
        self._user = None
        if os.geteuid() == 0:
            import pwd
            self._user = pwd.getpwnam("nobody")
            for path in (self.dir, password):
                os.chown(path, self._user.pw_uid, self._user.pw_gid)
        if not self._run("initdb", "-D", self.data, "-U", "qarn", "--pwfile=" + password, "-E", "UTF8",
                         "--no-locale", "-N", "--auth-local=trust", "--auth-host=scram-sha-256"):
            self.skip_reason = "initdb failed: " + self._log()
        elif not self.start():
            self.skip_reason = "pg_ctl start failed: " + self._log()
        elif not self._run("createdb", "-h", self.dir, "-p", str(self.port), "-U", "qarn", "qarn"):
            self.skip_reason = "createdb failed: " + self._log()

    @property
    def data(self):
        return os.path.join(self.dir, "data")

    def url(self, password=PASSWORD):
        return "postgresql://qarn:%s@127.0.0.1:%d/qarn" % (password, self.port)

    def socket_url(self):
        return "postgresql:///qarn?host=%s&port=%d&user=qarn" % (self.dir, self.port)

    def _log(self):
        with open(os.path.join(self.dir, "log"), errors="replace") as f:
            return f.read()[-2000:]

    def _drop(self):
        if self._user:
            os.setgid(self._user.pw_gid)
            os.setuid(self._user.pw_uid)

    def _run(self, program, *args):
        with open(os.path.join(self.dir, "log"), "ab") as log:
            return subprocess.run([PG_BIN + program, *args], stdout=log, stderr=log, preexec_fn=self._drop,
                                  timeout=120).returncode == 0

    def query(self, sql):
        """The rows of SQL, each a list of texts, through psql on the socket."""
        done = subprocess.run([PG_BIN + "psql", "-h", self.dir, "-p", str(self.port), "-U", "qarn", "-d", "qarn",
                               "-X", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1", "-c", sql],
                              capture_output=True, preexec_fn=self._drop, timeout=60)
        if done.returncode != 0:
            raise AssertionError("psql failed: %s" % done.stderr.decode(errors="replace"))
        return [line.split("\t") for line in done.stdout.decode().splitlines() if line]

    def start(self):
        options = "-p %d -k %s -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=40" % (
            self.port, self.dir)
        return self._run("pg_ctl", "-D", self.data, "-l", os.path.join(self.dir, "server.log"), "-w", "-t", "60",
                         "-o", options, "start")

    def stop(self):
        """Stops the server at once, as a crash would."""
        self._run("pg_ctl", "-D", self.data, "-m", "immediate", "-w", "stop")

    def remove(self):
        if self.dir:
            self.stop()
            shutil.rmtree(self.dir, ignore_errors=True)


def run_qarn(home, *args, input_bytes=None):
    """Runs the qarn binary to completion; returns (status, stdout bytes, stderr bytes)."""
    done = subprocess.run([QARN, "--home", home, *args], input=input_bytes,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return done.returncode, done.stdout, done.stderr


class Home:
    """A temporary program directory, removed afterwards."""

    def __init__(self, path=None):
        """A new temporary directory, or PATH (an existing directory) taken over as the home."""
        self.path = path or tempfile.mkdtemp(prefix="qarn-home-")
        if not self.path.endswith("/"):
            self.path += "/"

    def config_set(self, name, value):
        # Forced: tests store the raw texts the gateway reads ("True", odd ports) on purpose.
        status, out, err = run_qarn(self.path, "config", "set", "--force", "--", name, str(value))
        if status != 0:
            raise AssertionError("config set %s failed: %r" % (name, err))

    def use_free_ports(self):
        """Stores free ports as HttpPort and SnppPort; returns (http, snpp)."""
        http, snpp = free_port(), free_port()
        self.config_set("HttpPort", http)
        self.config_set("SnppPort", snpp)
        return http, snpp

    def file(self, *parts):
        return os.path.join(self.path, *parts)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def names_http_port(home):
    """True when the home's settings file holds an HttpPort setting."""
    try:
        with open(home.file("qarn.cfg"), "rb") as f:
            return b"HttpPort" in f.read()
    except OSError:
        return False


def private_network_prefix(home):
    """A gateway whose home sets no HttpPort would listen on the default port 80, which
    tests never use: such a gateway runs in a network namespace of its own (as root), so
    parallel tests do not collide and nothing is exposed. Tests that talk to the gateway
    set its ports and run in the shared namespace."""
    if names_http_port(home) or os.geteuid() != 0 or shutil.which("unshare") is None:
        return []
    return ["unshare", "--net"]


def without_admin_capability():
    """A preexec_fn: the program keeps no CAP_SYS_ADMIN, even as root, as a service's user has
    none (root's opens pass a terminal's exclusive-use mark, another user's do not). Dropped
    from the bounding set, so the exec does not give it back."""
    pr_capbset_drop, cap_sys_admin = 24, 21
    if ctypes.CDLL(None, use_errno=True).prctl(pr_capbset_drop, cap_sys_admin, 0, 0, 0) != 0 and os.geteuid() == 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_CAPBSET_DROP)")


class Gateway:
    """The gateway running headless in a home; its standard output is kept line by line.
    PREEXEC_FN runs in the child before the gateway starts."""

    def __init__(self, home, extra_args=(), env=None, preexec_fn=None):
        self.home = home
        self.out_path = home.file("stdout.txt")
        self.err_path = home.file("stderr.txt")
        self.out = open(self.out_path, "wb")
        self.err = open(self.err_path, "wb")
        env = dict(os.environ, **(env or {}))
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        argv = private_network_prefix(home) + [QARN, "--home", home.path, "--headless", *extra_args]
        self.proc = subprocess.Popen(argv,
                                     stdout=self.out, stderr=self.err, stdin=subprocess.DEVNULL,
                                     env=env, preexec_fn=preexec_fn)

    def output(self):
        with open(self.out_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def errors(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_output(self, text, timeout=15.0):
        return wait_for(lambda: text in self.output(), timeout, what=repr(text) + " in the output")

    def wait_port(self, port, timeout=15.0):
        def connects():
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                    return True
            except OSError:
                return False
        return wait_for(connects, timeout, what="port %d" % port)

    def stop(self):
        stop_process(self.proc)
        self.out.close()
        self.err.close()
        return self.proc.returncode


class PhoneSim:
    """qarn-phonesim on a pseudo-terminal linked at <home>dev/COM<port>, so a gateway in that
    home opens it as "COM<port>". Options are the simulator's own (see its --help): mode,
    inbox and outbox paths, fault switches such as silent=True, slow=50, cms_error=38,
    submit_error=True, no_prompt=True, baud=115200, stamps=PATH (when each submit's first
    byte came), answers={"+CSQ": "+CSQ: 31,99"}, and for
    the frame protocol no_ack=True, no_reply=True, corrupt_checksums=True, outbox_units=True (the
    outbox gets whole units, as in siemens mode). Its standard output
    (the Nokia mode's notes) is kept; output() reads it."""

    def __init__(self, home, port=1, mode="siemens", inbox=None, outbox=None, silent=False,
                 slow=None, cms_error=None, submit_error=False, no_prompt=False, baud=None,
                 answers=None, ignore=(), no_ack=False, no_reply=False, corrupt_checksums=False,
                 outbox_units=False, stamps=None, link=None, extra=()):
        """LINK: the link's path in place of <home>dev/COM<port>; EXTRA: further options."""
        os.makedirs(home.file("dev"), exist_ok=True)
        self.link = link or home.file("dev", "COM%d" % port)
        self.inbox = inbox or home.file("sim-inbox-%d" % port)
        self.outbox = outbox or home.file("sim-outbox-%d.txt" % port)
        os.makedirs(self.inbox, exist_ok=True)
        args = [PHONESIM, "--link", self.link, "--mode", mode, "--inbox", self.inbox,
                "--outbox", self.outbox]
        if silent:
            args.append("--silent")
        if slow is not None:
            args += ["--slow", str(slow)]
        if cms_error is not None:
            args += ["--cms-error", str(cms_error)]
        if submit_error:
            args.append("--submit-error")
        if no_prompt:
            args.append("--no-prompt")
        if baud is not None:
            args += ["--baud", str(baud)]
        if stamps is not None:
            args += ["--stamps", stamps]
        for command, text in (answers or {}).items():
            args += ["--answer", command, text]
        for command in ignore:
            args += ["--ignore", command]
        for flag, wanted in (("--no-ack", no_ack), ("--no-reply", no_reply),
                             ("--corrupt-checksums", corrupt_checksums), ("--outbox-units", outbox_units)):
            if wanted:
                args.append(flag)
        args += list(extra)
        self.err = open(home.file("sim-stderr-%d.txt" % port), "wb")
        self.out_path = home.file("sim-stdout-%d.txt" % port)
        self.out = open(self.out_path, "wb")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.out,
                                     stderr=self.err)
        wait_for(lambda: os.path.islink(self.link) or self.proc.poll() is not None, 10,
                 what="the simulator's link " + self.link)
        if self.proc.poll() is not None:
            raise AssertionError("qarn-phonesim ended with status %d" % self.proc.returncode)

    def device(self):
        """The pseudo-terminal's own path, such as /dev/pts/4."""
        return os.readlink(self.link)

    def store(self, name, pdu_hex):
        """Drops one SMS-DELIVER unit (hex) into the inbox, whole (written aside, renamed)."""
        hidden = os.path.join(self.inbox, "." + name)
        with open(hidden, "w") as f:
            f.write(pdu_hex + "\n")
        os.rename(hidden, os.path.join(self.inbox, name))

    def output(self):
        with open(self.out_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stored(self):
        return sorted(n for n in os.listdir(self.inbox) if not n.startswith("."))

    def submitted(self):
        """The units submitted so far, hex, in order."""
        try:
            with open(self.outbox) as f:
                return [line.strip() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def stop(self):
        stop_process(self.proc)
        self.out.close()
        self.err.close()
        return self.proc.returncode


def start_web_gateway(home):
    """Stores free ports in home, starts the gateway there and waits until its HTTP interface
    runs; returns (gateway, HTTP port)."""
    port, _ = home.use_free_ports()
    gateway = Gateway(home)
    gateway.wait_output("Start HTTP interface on port %d" % port)
    return gateway, port


def start_both_servers(home, **settings):
    """Stores free ports and SETTINGS (name=value) in home, starts the gateway there and waits
    until both its interfaces run; returns (gateway, HTTP port, SNPP port)."""
    http, snpp = home.use_free_ports()
    for name, value in settings.items():
        home.config_set(name, value)
    gateway = Gateway(home)
    gateway.wait_output("Start SNPP interface on port %d" % snpp)
    gateway.wait_output("Start HTTP interface on port %d" % http)
    return gateway, http, snpp


def http_exchange(port, request, timeout=10.0):
    """Sends REQUEST (bytes) on a new loopback connection; returns every byte the server sent
    until it closed its side."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(request)
        reply = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return reply
            reply += chunk


def basic_credentials(user, password):
    """The header line that carries Basic credentials: b"Authorization: Basic ...\\r\\n"."""
    token = base64.b64encode(user.encode() + b":" + password.encode())
    return b"Authorization: Basic " + token + b"\r\n"


def http_body(reply):
    """The body of a whole HTTP reply (bytes)."""
    return reply.partition(b"\r\n\r\n")[2]
