"""Webhook deliveries: events of messages already in the store (queued before start-up)
posted by the real gateway to a local receiver (Python's http.server, keep-alive), timed
from the first delivery to the last. Prints deliveries per second (goal: at least 500).

Usage: load_webhooks.py --build BUILD [--count N] [--brief]"""

import os
import sqlite3
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import qarnlib  # noqa: E402
from webhooklib import WebhookReceiver  # noqa: E402

SECRET = "bench"


def queue_directly(home, count):
    """COUNT queued messages written straight into the store: one message.status event each."""
    status, _, err = qarnlib.run_qarn(home.path, "messages")
    if status != 0:
        raise SystemExit("qarn messages failed: %r" % err)
    db = sqlite3.connect(home.file("Data", "qarn.db"))
    now = int(time.time() * 1000)
    with db:
        db.executemany("INSERT INTO messages (outgoing, number, digits, text, state, created_ms, updated_ms, "
                       "next_attempt_ms) VALUES (1, '+15550000000', '15550000000', ?, 'queued', ?, ?, ?)",
                       [("bench %d" % n, now, now, now) for n in range(count)])
    db.close()


def rate(count):
    home = qarnlib.Home()
    receiver = WebhookReceiver(SECRET)
    try:
        home.use_free_ports()
        home.config_set("WebhookUrl", receiver.url())
        home.config_set("WebhookSecret", SECRET)
        queue_directly(home, count)
        gateway = qarnlib.Gateway(home)
        try:
            qarnlib.wait_for(lambda: receiver.all_requests(), 60, interval=0.001, what="a first delivery")
            first = time.perf_counter()
            qarnlib.wait_for(lambda: len(receiver.all_requests()) >= count, 300, interval=0.005,
                             what="every delivery")
            return (count - 1) / (time.perf_counter() - first)
        finally:
            gateway.stop()
    finally:
        receiver.stop()
        home.remove()


def main():
    _, count = qarnlib.count_arguments(5000, 300)
    print("webhook deliveries: %.0f/s (goal >= 500/s) over %d events" % (rate(count), count))


if __name__ == "__main__":
    main()
