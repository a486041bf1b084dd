"""The queue: the gateway sending what `qarn send` queued. Prints the time from enqueue to
the first byte of the submit on an idle simulated phone's line (the simulator stamps it;
goal: at most 5 ms), measured from the commit of a row this script writes to qarn.db as
`qarn send` would, and from the start and the end of `qarn send` (its commit lies between);
the messages per minute through three phones against one
at 115200 baud for the same queued messages (goal: at least 2.8 times); and the gateway's
CPU time (user + system, /proc/PID/stat) per message while one phone sends them, which its
line time does not add to (goal: at most 1 ms).

Usage: load_queue.py --build BUILD [--count N] [--brief]"""

import os
import sqlite3
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import qarnlib  # noqa: E402
from load_send import BAUD, NUMBER, TEXT  # noqa: E402


def queue_home(routes):
    home = qarnlib.Home()
    home.use_free_ports()
    for route in range(1, routes + 1):
        for name, value in (("GsmEn", "True"), ("GsmPhoneType", 1), ("GsmPortStr", "COM%d baud=115200" % route),
                            ("GsmSmsc", "+79168999100"), ("GsmPhonePrefix", "7")):
            home.config_set("%s%d" % (name, route), value)
    return home


def send(home):
    status, _, err = qarnlib.run_qarn(home.path, "send", NUMBER, TEXT)
    if status != 0:
        raise SystemExit("qarn send failed: %r" % err)


def monotonic():
    return time.clock_gettime(time.CLOCK_MONOTONIC)  # the simulator's stamps' clock


def stamps(path):
    try:
        with open(path) as f:
            return [float(line) for line in f if line.strip()]
    except FileNotFoundError:
        return []


def commit_row(home):
    """Queues one message by a row of its own, as `qarn send` writes it; the moment the commit
    returned."""
    db = sqlite3.connect(home.file("Data", "qarn.db"), isolation_level=None, timeout=10)
    try:
        db.execute("PRAGMA synchronous = FULL")
        now = int(time.time() * 1000)
        db.execute("INSERT INTO messages (outgoing, number, digits, text, state, created_ms, updated_ms, "
                   "next_attempt_ms) VALUES (1, ?, ?, ?, 'queued', ?, ?, ?)",
                   (NUMBER, NUMBER.lstrip("+"), TEXT, now, now, now))
        return monotonic()
    finally:
        db.close()


def latencies(count, enqueue):
    """Seconds from the start and from the end of each enqueue (enqueue(home) returns the
    moment it committed, or None) to the first byte of its submit on the idle phone's line."""
    home = queue_home(1)
    try:
        stamp_path = home.file("stamps.txt")
        sim = qarnlib.PhoneSim(home, port=1, baud=BAUD, stamps=stamp_path)
        gateway = qarnlib.Gateway(home)
        try:
            gateway.wait_output("COM1: connect to phone", 30)
            starts, ends = [], []
            for _ in range(count + 1):
                before = len(stamps(stamp_path))
                started = monotonic()
                ended = enqueue(home) or monotonic()
                qarnlib.wait_for(lambda: len(stamps(stamp_path)) > before, 30, interval=0.0005,
                                 what="the submit's first byte")
                first_byte = stamps(stamp_path)[before]
                starts.append(first_byte - started)
                ends.append(first_byte - ended)
                # The unit goes out whole before the next message, so each finds the phone idle.
                qarnlib.wait_for(lambda: len(sim.submitted()) > before, 30, interval=0.001, what="the unit")
                time.sleep(0.05)
            return starts[1:], ends[1:]
        finally:
            gateway.stop()
            sim.stop()
    finally:
        home.remove()


def cpu_seconds(pid):
    """User and system time of process pid so far: fields 14 and 15 of /proc/PID/stat."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rate(routes, count):
    """Messages per minute through routes phones, and the gateway's CPU seconds per message:
    count messages queued before start-up, timed from the first unit on any phone to the
    last."""
    home = queue_home(routes)
    try:
        for _ in range(count):
            send(home)
        sims = [qarnlib.PhoneSim(home, port=r, baud=BAUD) for r in range(1, routes + 1)]
        gateway = qarnlib.Gateway(home)
        try:
            def total():
                return sum(len(s.submitted()) for s in sims)
            qarnlib.wait_for(lambda: total() > 0, 60, interval=0.001, what="a first unit")
            first = time.perf_counter()
            cpu = cpu_seconds(gateway.proc.pid)
            qarnlib.wait_for(lambda: total() == count, 300, interval=0.005, what="every unit")
            seconds = time.perf_counter() - first
            return (count - 1) * 60.0 / seconds, (cpu_seconds(gateway.proc.pid) - cpu) / (count - 1)
        finally:
            gateway.stop()
            for sim in sims:
                sim.stop()
    finally:
        home.remove()


def main():
    _, count = qarnlib.count_arguments(300, 20)

    _, commits = latencies(min(count, 50), commit_row)
    starts, ends = latencies(min(count, 50), send)
    print("enqueue to the submit's first byte on the line, median: from the commit %.2f ms; from the start of "
          "qarn send %.2f ms, from its end %.2f ms (goal: at most 5 ms)" % (
              statistics.median(commits) * 1e3, statistics.median(starts) * 1e3, statistics.median(ends) * 1e3))
    one, cpu = rate(1, count)
    three, _ = rate(3, count)
    print("messages per minute, %d queued: one phone %.0f, three phones %.0f: %.2f times (goal: 2.8)" % (
        count, one, three, three / one))
    print("gateway CPU time per queued message sent through one phone: %.3f ms (user + system; goal: at "
          "most 1 ms beyond the line time)" % (cpu * 1e3))


if __name__ == "__main__":
    main()
