"""Load client for the HTTP API, on loopback only, against the built gateway in a temporary
home (HttpMaxConnect 100, no route, so every message stays queued in the store). Three
figures:

  single     100 clients submit one message each per connection as fast as the limit
             allows, each holding its connection until the gateway closes it after the
             400 ms wait: submits per second against the bound the wait sets (250 per
             second; goal at least 95%).
  p99        single submits offered evenly at 90% of that bound: the time from connecting
             to the reply's last byte, which the wait follows (goal: at most 10 ms).
  batch      100 clients submitting batches of 100 the same way as the single ones:
             messages accepted per second, each batch committed durable before its reply
             (goal: at least 20,000; the wait bounds it at 25,000).

Usage: load_api.py --build BUILD [--brief] [--seconds N]
"""

import argparse
import asyncio
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import apilib  # noqa: E402
import qarnlib  # noqa: E402

MAX_CONNECT = 100
BOUND = MAX_CONNECT / 0.4
BATCH = 100
OFFERED = 0.9


def request(token, body):
    data = json.dumps(body).encode()
    return (b"POST /api/v1/messages HTTP/1.0\r\nAuthorization: Bearer " + token.encode() +
            b"\r\nContent-Type: application/json\r\nContent-Length: " + str(len(data)).encode() +
            b"\r\n\r\n" + data)


async def submit(port, payload, hold):
    """One connection: the request and the whole reply; its status, seconds to the reply's
    last byte and the moment of it. HOLD: wait for the gateway to close, as a client that
    reads to the end."""
    started = time.monotonic()
    reader, writer = await asyncio.open_connection("127.0.0.1", port)
    try:
        writer.write(payload)
        await writer.drain()
        head = await reader.readuntil(b"\r\n\r\n")
    except (asyncio.IncompleteReadError, ConnectionError):
        writer.close()
        return 0, 0.0, time.monotonic()  # over the connection limit: closed without a byte
    length = int(head.split(b"Content-Length: ")[1].split(b"\r\n")[0])
    await reader.readexactly(length)
    done = time.monotonic()
    if hold:
        await reader.read()
    writer.close()
    return int(head.split(b" ")[1]), done - started, done


async def clients(count, seconds, make_call):
    """COUNT clients calling one after another for SECONDS: the accepted calls per second
    in the steady state (after the first wait, replies before the end), and how many were
    refused at the connection limit."""
    results = []
    start = time.monotonic()
    deadline = start + seconds

    async def client():
        while time.monotonic() < deadline:
            results.append(await make_call())
    await asyncio.gather(*(client() for _ in range(count)))
    steady = start + 0.5
    accepted = sum(1 for status, _, at in results if status == 202 and steady <= at <= deadline)
    return accepted / (deadline - steady), sum(1 for status, _, _ in results if status == 0)


async def offered(seconds, make_call):
    """Calls started evenly at OFFERED times the bound, each on its own connection."""
    interval = 1.0 / (OFFERED * BOUND)
    start = time.monotonic()
    tasks = []
    for k in range(int(seconds / interval)):
        await asyncio.sleep(max(0.0, start + k * interval - time.monotonic()))
        tasks.append(asyncio.ensure_future(make_call()))
    return await asyncio.gather(*tasks)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100.0 * len(ordered)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--brief", action="store_true")
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    seconds = 2.0 if args.brief else args.seconds
    qarnlib.use_build(args.build)
    home = qarnlib.Home()
    try:
        port, _ = home.use_free_ports()
        home.config_set("HttpMaxConnect", MAX_CONNECT)
        token = apilib.add_token(home, "bench")
        gateway = qarnlib.Gateway(home)
        try:
            gateway.wait_output("Start HTTP interface on port %d" % port)
            single = request(token, {"to": "+79021234567", "text": "bench single"})
            rate, refused = asyncio.run(clients(MAX_CONNECT, seconds, lambda: submit(port, single, True)))
            print("single submits: %.1f/s, %.1f%% of the linger bound %.0f/s (goal: at least 95%%); "
                  "%d refused at the connection limit and tried again" % (rate, 100 * rate / BOUND, BOUND, refused))
            replies = asyncio.run(offered(seconds, lambda: submit(port, single, False)))
            took = [t for status, t, _ in replies if status == 202]
            print("single submits offered at %d%% of the bound, to the reply's last byte: p50 %.2f ms, "
                  "p99 %.2f ms (goal: p99 at most 10 ms); %d of %d accepted" % (
                      100 * OFFERED, percentile(took, 50) * 1e3, percentile(took, 99) * 1e3, len(took), len(replies)))
            batch = request(token, {"messages": [{"to": "+7902123%04d" % k, "text": "bench batch"}
                                                 for k in range(BATCH)]})
            rate, _ = asyncio.run(clients(MAX_CONNECT, seconds, lambda: submit(port, batch, True)))
            print("batches of %d: %.0f messages/s accepted durable (goal: at least 20,000)" % (BATCH, rate * BATCH))
        finally:
            gateway.stop()
    finally:
        home.remove()


if __name__ == "__main__":
    main()
