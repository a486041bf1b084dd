"""The queue: the gateway sending what `qarn send` queued. Prints the time from the start
and from the end of `qarn send` (the commit lies between) to the whole unit in an idle
simulated phone's outbox, which bound the time from enqueue to the submit's first byte
(goal: at most 5 ms), and the messages per minute through three phones against one at
115200 baud for the same queued messages (goal: at least 2.8 times).

Usage: load_queue.py --build BUILD [--count N] [--brief]"""

import argparse
import os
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


def latencies(count):
    """Seconds from the start and from the end of each `qarn send` to its unit in the idle
    phone's outbox."""
    home = queue_home(1)
    try:
        sim = qarnlib.PhoneSim(home, port=1, baud=BAUD)
        gateway = qarnlib.Gateway(home)
        try:
            gateway.wait_output("COM1: connect to phone", 30)
            starts, ends = [], []
            for _ in range(count + 1):
                before = len(sim.submitted())
                started = time.perf_counter()
                send(home)
                ended = time.perf_counter()
                while len(sim.submitted()) == before:
                    time.sleep(0.0005)
                starts.append(time.perf_counter() - started)
                ends.append(time.perf_counter() - ended)
                time.sleep(0.05)
            return starts[1:], ends[1:]
        finally:
            gateway.stop()
            sim.stop()
    finally:
        home.remove()


def rate(routes, count):
    """Messages per minute through routes phones: count messages queued before start-up,
    timed from the first unit on any phone to the last."""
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
            qarnlib.wait_for(lambda: total() == count, 300, interval=0.005, what="every unit")
            return (count - 1) * 60.0 / (time.perf_counter() - first)
        finally:
            gateway.stop()
            for sim in sims:
                sim.stop()
    finally:
        home.remove()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--brief", action="store_true")
    args = parser.parse_args()
    count = 20 if args.brief else args.count
    qarnlib.QARN = os.path.join(args.build, "qarn")
    qarnlib.PHONESIM = os.path.join(args.build, "tools", "phonesim", "qarn-phonesim")

    starts, ends = latencies(min(count, 50))
    print("to the unit in the outbox, median: from the start of qarn send %.2f ms, from its end %.2f ms "
          "(goal for enqueue to first byte: at most 5 ms)" % (statistics.median(starts) * 1e3,
                                                              statistics.median(ends) * 1e3))
    one = rate(1, count)
    three = rate(3, count)
    print("messages per minute, %d queued: one phone %.0f, three phones %.0f: %.2f times (goal: 2.8)" % (
        count, one, three, three / one))


if __name__ == "__main__":
    main()
