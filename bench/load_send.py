"""Web request to SMS: the gateway with route 1 on qarn-phonesim (AT commands), single-part
messages posted one after another. Prints the time from POST to reply, the share of it that is
the simulated serial line at 115200 baud (10 bit times per byte, both ways), the gateway's
share, and the messages per minute through one phone; the same sends over an unpaced line
cross-check the gateway's share.

Usage: load_send.py --build BUILD [--count N] [--brief]"""

import os
import socket
import statistics
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import qarnlib  # noqa: E402

BAUD = 115200
TEXT = "Benchmark message"
NUMBER = "+79021234567"


def post(port, body):
    """One POST; returns once the whole reply (its Content-Length) has arrived."""
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(("POST /send.htm HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                   "Content-Length: %d\r\n\r\n" % len(body)).encode() + body)
        reply = b""
        while b"\r\n\r\n" not in reply:
            reply += s.recv(65536)
        head, rest = reply.split(b"\r\n\r\n", 1)
        length = int(head.lower().split(b"content-length:")[1].split(b"\r\n")[0])
        while len(rest) < length:
            rest += s.recv(65536)
        if b"Message sent successfully." not in rest:
            raise SystemExit("send failed: " + rest.decode("utf-8", "replace"))


def wire_seconds(unit_hex):
    """Bytes on the line for one submit: AT+CMGS=n CR, the "> " prompt, the unit in hex with
    Ctrl-Z CR, and the +CMGS reply with OK."""
    command = "AT+CMGS=%d\r" % (len(unit_hex) // 2 - 1 - int(unit_hex[:2], 16))
    out_bytes = len(command) + len(unit_hex) + 2
    in_bytes = len("\r\n> ") + len("\r\n+CMGS: 100\r\n\r\nOK\r\n")
    return (out_bytes + in_bytes) * 10.0 / BAUD


def run(count, baud):
    home = qarnlib.Home()
    try:
        port, _ = home.use_free_ports()
        # Each connection lingers 400 ms after its reply: room for the unpaced rate.
        home.config_set("HttpMaxConnect", 1000)
        home.config_set("GsmEn1", "True")
        home.config_set("GsmPhoneType1", 1)
        home.config_set("GsmPortStr1", "COM1 baud=115200")
        home.config_set("GsmSmsc1", "+79168999100")
        home.config_set("GsmPhonePrefix1", "7")
        sim = qarnlib.PhoneSim(home, port=1, baud=baud)
        gateway = qarnlib.Gateway(home)
        try:
            gateway.wait_output("COM1: connect to phone", 30)
            body = urllib.parse.urlencode({"p1": NUMBER, "p2": TEXT}).encode()
            post(port, body)  # warm-up
            times = []
            started = time.monotonic()
            for _ in range(count):
                t0 = time.perf_counter()
                post(port, body)
                times.append(time.perf_counter() - t0)
            elapsed = time.monotonic() - started
            unit = sim.submitted()[-1]
        finally:
            gateway.stop()
            sim.stop()
        return times, elapsed, unit
    finally:
        home.remove()


def main():
    _, count = qarnlib.count_arguments(200, 5)

    times, elapsed, unit = run(count, BAUD)
    wire = wire_seconds(unit)
    median = statistics.median(times)
    print("messages: %d single-part, 115200 baud" % count)
    print("POST to reply: median %.2f ms, mean %.2f ms, p95 %.2f ms" % (
        median * 1e3, statistics.mean(times) * 1e3, sorted(times)[int(0.95 * (len(times) - 1))] * 1e3))
    print("serial line per message: %.2f ms" % (wire * 1e3))
    print("gateway share: median %.2f ms per message (goal: at most 10 ms)" % ((median - wire) * 1e3))
    print("through one phone: %.0f messages per minute" % (count * 60.0 / elapsed))

    times, elapsed, _ = run(count, 0)
    print("unpaced line: POST to reply median %.2f ms, %.0f messages per minute" % (
        statistics.median(times) * 1e3, count * 60.0 / elapsed))


if __name__ == "__main__":
    main()
