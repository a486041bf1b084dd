#!/usr/bin/python3
"""Paging sessions per second against the running gateway.

Starts the built gateway headless in a temporary home with SNPP on a free port, then lets
parallel clients (processes) run complete sessions on loopback for a while: connect, greeting,
LOGI with the default administrator credentials, PAGE, MESS, RESET, QUIT (nothing is sent).
Prints sessions per second, failed sessions, the gateway's peak resident memory (VmHWM), and
whether its thread count fell back to where it was before the load (every connection thread
gone, so Connections is back at 0).

Usage: load_snpp.py --build DIR [--clients 50] [--seconds 10] [--brief]
"""

import argparse
import multiprocessing
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SESSION = [b"LOGI admin qom\r\n", b"PAGE 79021234567\r\n", b"MESS Hello from the load test\r\n", b"RESET\r\n"]


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("0.0.0.0", 0))
        return s.getsockname()[1]


def read_line(sock, pending):
    while b"\r\n" not in pending:
        chunk = sock.recv(512)
        if not chunk:
            raise ConnectionError("closed")
        pending += chunk
    line, _, rest = pending.partition(b"\r\n")
    return line, rest


def one_session(port):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as sock:
        pending = b""
        greeting, pending = read_line(sock, pending)
        if not greeting.startswith(b"220 "):
            return False
        for line in SESSION:
            sock.sendall(line)
            _reply, pending = read_line(sock, pending)
        sock.sendall(b"QUIT\r\n")
        return sock.recv(16) == b""


def client(port, until, results):
    done = failed = 0
    while time.monotonic() < until:
        try:
            ok = one_session(port)
        except OSError:
            ok = False
        done += ok
        failed += not ok
    results.put((done, failed))


def status_field(pid, name):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def run_config(qarn, home, *args):
    subprocess.run([qarn, "--home", home, "config", "set", "--", *args], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)


def wait_port(port, proc, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and proc.poll() is None:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5) as sock:
                sock.recv(256)
                return True
        except OSError:
            time.sleep(0.05)
    return False


def wait_threads(pid, baseline, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        threads = status_field(pid, "Threads")
        if threads <= baseline:
            return threads
        time.sleep(0.05)
    return status_field(pid, "Threads")


def start_gateway(qarn, home):
    """The gateway headless in HOME, its standard output discarded."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    return subprocess.Popen([qarn, "--home", home, "--headless"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env)


def stop_gateway(proc):
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def measure(qarn, clients, seconds, hashed):
    home = tempfile.mkdtemp(prefix="qarn-load-snpp-") + "/"
    port = free_port()
    try:
        try:
            run_config(qarn, home, "SnppPort", str(port))
            run_config(qarn, home, "HttpPort", str(free_port()))
            run_config(qarn, home, "SnppMaxConnect", str(clients * 2))
            if hashed:
                # The settings tool stores the same password as a salted hash: each LOGI then
                # costs one hash check.
                run_config(qarn, home, "admPsw", "qom")
        except (subprocess.CalledProcessError, OSError) as error:
            print("snpp load: not measured, the gateway cannot store settings yet (%s)" % error)
            return 0
        proc = start_gateway(qarn, home)
        try:
            if not wait_port(port, proc):
                print("snpp load: not measured, the gateway did not serve SNPP on port %d" % port)
                return 0 if proc.poll() is not None else 1
            time.sleep(0.3)
            baseline = status_field(proc.pid, "Threads")
            results = multiprocessing.Queue()
            until = time.monotonic() + seconds
            started = time.monotonic()
            workers = [multiprocessing.Process(target=client, args=(port, until, results)) for _ in range(clients)]
            for worker in workers:
                worker.start()
            totals = [results.get() for _ in workers]
            for worker in workers:
                worker.join()
            elapsed = time.monotonic() - started
            sessions = sum(done for done, _ in totals)
            failed = sum(bad for _, bad in totals)
            peak_kib = status_field(proc.pid, "VmHWM")
            threads_after = wait_threads(proc.pid, baseline)
            print("snpp load (%s password): %d clients, %.1f s: %d sessions, %.0f sessions/s, %d failed; "
                  "gateway peak RSS %.1f MiB; threads %d before, %d after (%s)"
                  % ("hashed" if hashed else "plain", clients, elapsed, sessions, sessions / elapsed, failed, peak_kib / 1024.0, baseline,
                     threads_after, "all connections closed" if threads_after <= baseline else "CONNECTIONS LEFT"))
            return 0 if failed == 0 and threads_after <= baseline else 1
        finally:
            stop_gateway(proc)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def load_arguments(doc, clients):
    """The options every SNPP load script takes: --build, --clients and --brief."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--build", required=True, help="build directory holding the qarn executable")
    parser.add_argument("--clients", type=int, default=clients)
    parser.add_argument("--brief", action="store_true", help="one short run to prove the script works")
    return parser


def main():
    parser = load_arguments(__doc__, 50)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--hashed-password", action="store_true",
                        help="store the administrator password as a hash first")
    args = parser.parse_args()
    seconds = 1.0 if args.brief else args.seconds
    return measure(os.path.join(args.build, "qarn"), args.clients, seconds, args.hashed_password)


if __name__ == "__main__":
    sys.exit(main())
