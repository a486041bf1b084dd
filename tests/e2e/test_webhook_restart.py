"""Webhook deliveries are store rows: while the receiver is down they wait (the gateway's
threads stay as many), a kill -9 loses none, and after the restart every event reaches the
receiver once it listens, in order per message. QARN-SANITIZE"""

import sqlite3
import unittest

from qarnlib import Gateway, Home, PhoneSim, free_port, http_body, http_exchange, run_qarn, wait_for
from webhooklib import WebhookReceiver

SECRET = "restart"


def threads(pid):
    with open("/proc/%d/status" % pid) as f:
        return next(int(line.split()[1]) for line in f if line.startswith("Threads:"))


class WebhookRestart(unittest.TestCase):
    def test_pending_deliveries_survive_kill_9(self):
        home = Home()
        self.addCleanup(home.remove)
        port = free_port()  # nobody listens there yet
        http_port, _ = home.use_free_ports()
        for name, value in (("GsmEn1", "True"), ("GsmPhoneType1", 1), ("GsmSmsc1", "+79168999100"),
                            ("GsmPhonePrefix1", "7902"), ("WebhookUrl", "http://127.0.0.1:%d/hook" % port), ("WebhookSecret", SECRET),
                            ("WebhookTimeout", 1)):
            home.config_set(name, value)
        sim = PhoneSim(home, port=1, mode="siemens")
        self.addCleanup(sim.stop)
        gateway = Gateway(home)
        self.addCleanup(gateway.stop)
        gateway.wait_output("COM1: connect to phone SIEMENS S45", 30)
        ids = []
        for n in range(3):
            status, out, err = run_qarn(home.path, "send", "+7902000000%d" % n, "kept %d" % n)
            self.assertEqual(status, 0, err)
            ids.append(int(out))

        def events(query):
            db = sqlite3.connect("file:%s?mode=ro" % home.file("Data", "qarn.db"), uri=True, timeout=10)
            try:
                return db.execute("SELECT %s FROM events" % query).fetchone()[0]
            finally:
                db.close()

        def pending():
            return events("count(*) - count(delivered_ms)")

        wait_for(lambda: pending() == 9, 60, what="three changes of each message waiting")
        gateway.wait_output("failed: Couldn't connect to server")
        before = threads(gateway.proc.pid)
        wait_for(lambda: events("max(attempts)") >= 3, 30, what="deliveries tried again")
        self.assertEqual(threads(gateway.proc.pid), before)
        metrics = http_body(http_exchange(http_port, b"GET /metrics HTTP/1.0\r\n\r\n")).decode()
        self.assertIn("\nqarn_webhook_backlog 9\n", metrics)
        gateway.proc.kill()
        gateway.proc.wait()
        gateway.stop()

        receiver = WebhookReceiver(SECRET, port=port)
        self.addCleanup(receiver.stop)
        again = Gateway(home)
        self.addCleanup(again.stop)
        wait_for(lambda: all(receiver.states(i) == ["queued", "sending", "sent"] for i in ids), 60,
                 what="every change delivered after the restart")
        self.assertTrue(all(receiver.signature_ok(h, b) for _, h, b in receiver.all_requests()))
        wait_for(lambda: pending() == 0, 20, what="every delivery recorded")


if __name__ == "__main__":
    unittest.main()
