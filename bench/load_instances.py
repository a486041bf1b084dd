"""Several gateways on one PostgreSQL database (a server of its own, fsync off), on loopback.
Three figures:

  rate       messages per minute through two instances with three simulated phones each at
             115200 baud against one instance with three, for the same batch submitted at once
             through the API (goal: at least 1.9 times).
  latency    a message submitted through an instance without phones to the first byte of its
             submit on another instance's idle phone (the simulator stamps it), from the start
             and from the end of the submit call (goal: median at most 20 ms).
  batch      batches of 1000 submitted through the API by 20 clients to an instance without
             phones: messages accepted per second, each batch committed before its reply
             (goal: at least 10,000).

Usage: load_instances.py --build BUILD [--count N] [--brief]"""

import asyncio
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import apilib  # noqa: E402
import qarnlib  # noqa: E402
from load_api import clients, request, submit  # noqa: E402
from load_queue import monotonic, stamps  # noqa: E402
from load_send import BAUD, NUMBER, TEXT  # noqa: E402

CLIENTS = 20
BATCH = 1000


class Instance:
    """A gateway on the store URL with PHONES simulated AT phones covering "7"; STAMPS: the
    first phone's stamp file."""

    def __init__(self, url, name, phones, stamps=None):
        self.home = qarnlib.Home()
        self.port, _ = self.home.use_free_ports()
        for key, value in (("StoreUrl", url), ("InstanceName", name), ("HttpMaxConnect", 100)):
            self.home.config_set(key, value)
        for route in range(1, phones + 1):
            for key, value in (("GsmEn", "True"), ("GsmPhoneType", 1), ("GsmPortStr", "COM%d baud=115200" % route),
                               ("GsmSmsc", "+79168999100"), ("GsmPhonePrefix", "7")):
                self.home.config_set("%s%d" % (key, route), value)
        self.token = apilib.add_token(self.home, "bench")
        self.api = apilib.ApiClient(self.port, self.token)
        self.stamps = self.home.file("stamps.txt")
        self.sims = [qarnlib.PhoneSim(self.home, port=r, baud=BAUD, stamps=self.stamps if r == 1 else None)
                     for r in range(1, phones + 1)]
        self.gateway = qarnlib.Gateway(self.home)
        self.gateway.wait_output("Start HTTP interface on port %d" % self.port)
        for route in range(1, phones + 1):
            self.gateway.wait_output("COM%d: connect to phone" % route, 30)

    def remove(self):
        self.gateway.stop()
        for sim in self.sims:
            sim.stop()
        self.home.remove()


def batch(count):
    return {"messages": [{"to": NUMBER, "text": TEXT} for _ in range(count)]}


def rate(url, instances, count):
    """Messages per minute through INSTANCES instances of three phones for COUNT messages
    submitted at once, from the first unit on any phone to the last, and the slowest and the
    fastest phone's share of it."""
    fleet = [Instance(url, "rate%d" % n, 3) for n in range(instances)]
    try:
        sims = [sim for i in fleet for sim in i.sims]
        for first in range(0, count, BATCH):
            reply = fleet[0].api.post("/api/v1/messages", batch(min(BATCH, count - first)), documented=False)
            if reply.status != 202:
                raise SystemExit("submit failed: %d %r" % (reply.status, reply.body[:200]))

        def total():
            return sum(len(s.submitted()) for s in sims)
        qarnlib.wait_for(lambda: total() > 0, 60, interval=0.001, what="a first unit")
        started = time.perf_counter()
        qarnlib.wait_for(lambda: total() >= count, 600, interval=0.005, what="every unit")
        minutes = (time.perf_counter() - started) / 60.0
        shares = [len(s.submitted()) / minutes for s in sims]
        return (count - 1) / minutes, min(shares), max(shares)
    finally:
        for i in fleet:
            i.remove()


def latencies(url, count):
    """Seconds from the start and from the end of each submit through an instance without
    phones to the first byte of its unit on the other instance's idle phone."""
    front, back = Instance(url, "front", 0), Instance(url, "back", 1)
    try:
        starts, ends = [], []
        for _ in range(count + 1):
            before = len(stamps(back.stamps))
            started = monotonic()
            reply = front.api.post("/api/v1/messages", {"to": NUMBER, "text": TEXT}, documented=False)
            ended = monotonic()
            if reply.status != 202:
                raise SystemExit("submit failed: %d" % reply.status)
            qarnlib.wait_for(lambda: len(stamps(back.stamps)) > before, 30, interval=0.0005,
                             what="the submit's first byte")
            first_byte = stamps(back.stamps)[before]
            starts.append(first_byte - started)
            ends.append(first_byte - ended)
            qarnlib.wait_for(lambda: len(back.sims[0].submitted()) > before, 30, interval=0.001, what="the unit")
            time.sleep(0.05)
        return starts[1:], ends[1:]
    finally:
        front.remove()
        back.remove()


def batch_rate(url, seconds):
    front = Instance(url, "batch", 0)
    try:
        payload = request(front.token, batch(BATCH))
        accepted, _ = asyncio.run(clients(CLIENTS, seconds, lambda: submit(front.port, payload, True)))
        return accepted * BATCH
    finally:
        front.remove()


def main():
    args, count = qarnlib.count_arguments(600, 30)
    server = qarnlib.PostgresServer()
    try:
        if server.skip_reason:
            print("no PostgreSQL server: " + server.skip_reason)
            return
        url = server.socket_url()
        starts, ends = latencies(url, min(count, 50))
        print("submit on one instance to the first byte on another's idle phone, median: from the start of the "
              "call %.2f ms, from its reply %.2f ms (goal: at most 20 ms)" % (
                  statistics.median(starts) * 1e3, statistics.median(ends) * 1e3))
        one, *one_phones = rate(url, 1, count)
        two, *two_phones = rate(url, 2, count)
        print("messages per minute, %d submitted: 1 x 3 phones %.0f, 2 x 3 phones %.0f: %.2f times (goal: 1.9); "
              "per phone %.0f-%.0f and %.0f-%.0f" % (count, one, two, two / one, *one_phones, *two_phones))
        print("batches of %d from %d clients: %.0f messages/s accepted into PostgreSQL (goal: at least 10,000)" % (
            BATCH, CLIENTS, batch_rate(url, 2.0 if args.brief else 10.0)))
    finally:
        server.remove()


if __name__ == "__main__":
    main()
