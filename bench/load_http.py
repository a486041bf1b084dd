"""Load client for the HTTP server, on loopback only.

Starts the built gateway in a temporary home with HttpMaxConnect 100 and, as the latency
reference, Debian's lighttpd with keep-alive off serving the same page. Three phases:

  saturation   100 clients open connections as fast as the limit allows: each holds its
               connection until the server closes it (after the 400 ms wait), then opens
               the next. Replies per second are given as a ratio to the bound the wait sets
               (HttpMaxConnect / 0.4 s = 250 per second).
  offered 90%  new connections at 90% of the bound, evenly spaced: refused connections and
               the time to the last byte of each reply (p50, p99).
  lighttpd     the same offered load and page against lighttpd, interleaved with the
               offered-90% phase so both servers meet the same moments of the machine.

Usage: load_http.py --build BUILD [--brief] [--seconds N]
"""

import argparse
import asyncio
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import qarnlib  # noqa: E402

MAX_CONNECT = 100
LINGER_S = 0.4
BOUND = MAX_CONNECT / LINGER_S
PAGE = "welcome.htm"
REQUEST = ("GET /%s HTTP/1.0\r\n\r\n" % PAGE).encode()


class Stats:
    def __init__(self):
        self.latencies = []
        self.done_at = []  # monotonic time of each reply's last byte
        self.refused = 0
        self.failed = 0

    def percentile(self, p):
        if not self.latencies:
            return float("nan")
        ordered = sorted(self.latencies)
        return ordered[min(len(ordered) - 1, int(p / 100.0 * len(ordered)))]


async def one_request(port, stats, hold_until_closed):
    """One connection: the request, the whole reply (time to its last byte), then either
    wait for the server to close (hold_until_closed) or close at once."""
    started = time.monotonic()
    try:
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
    except OSError:
        stats.failed += 1
        return
    try:
        writer.write(REQUEST)
        await writer.drain()
        head = await reader.readuntil(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n"):
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":", 1)[1])
        await reader.readexactly(length)
        stats.done_at.append(time.monotonic())
        stats.latencies.append(stats.done_at[-1] - started)
        if hold_until_closed:
            await reader.read()
    except (asyncio.IncompleteReadError, ConnectionResetError):
        stats.refused += 1  # closed before a byte: over the limit
    except OSError:
        stats.failed += 1
    finally:
        writer.close()
        try:
            await writer.wait_closed()
        except OSError:
            pass


async def saturate(port, seconds):
    stats = Stats()
    deadline = time.monotonic() + seconds

    async def client(index):
        # Spread over one wait period, so the clients do not arrive in waves.
        await asyncio.sleep(index * LINGER_S / MAX_CONNECT)
        while time.monotonic() < deadline:
            await one_request(port, stats, hold_until_closed=True)

    started = time.monotonic()
    await asyncio.gather(*(client(i) for i in range(MAX_CONNECT)))
    # Replies per second in the steady part: after the clients' staggered start.
    steady_from = started + LINGER_S
    steady = [t for t in stats.done_at if steady_from <= t <= deadline]
    return stats, len(steady) / (deadline - steady_from)


async def offer(ports, rate, seconds):
    """Offers rate new connections per second to each port at once, interleaved, so every
    server sees the same moments of the machine; returns one Stats per port."""
    stats = [Stats() for _ in ports]
    tasks = []
    started = time.monotonic()
    for i in range(int(rate * seconds)):
        delay = started + i / rate - time.monotonic()
        if delay > 0:
            await asyncio.sleep(delay)
        for port, port_stats in zip(ports, stats):
            tasks.append(asyncio.ensure_future(one_request(port, port_stats, hold_until_closed=False)))
    await asyncio.gather(*tasks)
    return stats


def start_gateway(build):
    qarnlib.use_build(build)
    home = qarnlib.Home()
    home.config_set("HttpMaxConnect", MAX_CONNECT)
    gateway, port = qarnlib.start_web_gateway(home)
    return home, gateway, port


def connects(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


def start_lighttpd(workdir, page_bytes):
    root = os.path.join(workdir, "www")
    os.makedirs(root)
    with open(os.path.join(root, PAGE), "wb") as f:
        f.write(page_bytes)
    port = qarnlib.free_port()
    conf = os.path.join(workdir, "lighttpd.conf")
    with open(conf, "w") as f:
        f.write('server.document-root = "%s"\n' % root)
        f.write('server.bind = "127.0.0.1"\nserver.port = %d\n' % port)
        f.write("server.max-keep-alive-requests = 0\n")
        f.write('server.errorlog = "%s"\n' % os.path.join(workdir, "lighttpd.log"))
        f.write('mimetype.assign = (".htm" => "text/html; charset=utf-8")\n')
    proc = subprocess.Popen(["/usr/sbin/lighttpd", "-D", "-f", conf], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    qarnlib.wait_for(lambda: connects(port), what="lighttpd on port %d" % port)
    return proc, port


def fetch(port):
    async def get():
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
        writer.write(REQUEST)
        data = await reader.read()
        writer.close()
        return data.partition(b"\r\n\r\n")[2]
    return asyncio.run(get())


def ms(seconds):
    return "%.1f ms" % (seconds * 1000)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--brief", action="store_true", help="one short run (for ./test.sh)")
    parser.add_argument("--seconds", type=float, default=20.0)
    args = parser.parse_args()
    seconds = 1.5 if args.brief else args.seconds
    workdir = tempfile.mkdtemp(prefix="qarn-load-")
    home, gateway, port = start_gateway(os.path.abspath(args.build))
    lighttpd = None
    try:
        page = fetch(port)
        stats, rate = asyncio.run(saturate(port, seconds))
        print("saturation: %d replies in %.1f s, steady %.1f/s = %.1f%% of the %d/s bound; refused %d, failed %d"
              % (len(stats.latencies), seconds, rate, 100 * rate / BOUND, BOUND, stats.refused, stats.failed))

        offered = 0.9 * BOUND
        lighttpd, light_port = start_lighttpd(workdir, page)
        time.sleep(LINGER_S * 2)  # the saturation phase's connections end
        ours, theirs = asyncio.run(offer([port, light_port], offered, seconds))
        print("offered %.0f/s (90%%): %d replies, refused %d, failed %d; to last byte p50 %s, p99 %s"
              % (offered, len(ours.latencies), ours.refused, ours.failed, ms(ours.percentile(50)),
                 ms(ours.percentile(99))))
        print("lighttpd, keep-alive off, offered %.0f/s: %d replies, failed %d; to last byte p50 %s, p99 %s"
              % (offered, len(theirs.latencies), theirs.failed + theirs.refused, ms(theirs.percentile(50)),
                 ms(theirs.percentile(99))))
        print("p99 ratio to lighttpd: %.2f" % (ours.percentile(99) / theirs.percentile(99)))
    finally:
        if lighttpd is not None:
            lighttpd.terminate()
            lighttpd.wait(10)
        gateway.stop()
        home.remove()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
