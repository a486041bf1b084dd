"""kill -9 of the gateway at random moments while messages are queued and sent, then a
restart: every accepted message is sent, and goes out once, or at most twice when the
store marks it resumed (a part whose outcome the killed gateway never read)."""

import collections
import random
import sqlite3
import threading
import time
import unittest

import gammu

from qarnlib import Gateway, Home, PhoneSim, run_qarn, wait_for

MESSAGES = 200
KILLS = 4


class KilledWhileSending(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)
        self.home.use_free_ports()
        for name, value in (("SendRetryDelay", 1), ("GsmEn1", "True"), ("GsmPhoneType1", 1),
                            ("GsmPortStr1", "COM1 baud=115200"), ("GsmPhonePrefix1", "7"),
                            ("GsmSmsc1", "+79168999100")):
            self.home.config_set(name, value)
        self.sim = PhoneSim(self.home, port=1, baud=115200)
        self.addCleanup(self.sim.stop)

    def enqueue(self, accepted):
        for k in range(MESSAGES):
            status, out, _ = run_qarn(self.home.path, "send", "+79021234567", "crash %d" % k)
            if status == 0:
                accepted[int(out)] = "crash %d" % k

    def test_every_accepted_message_goes_out(self):
        rng = random.Random(16)
        accepted = {}
        feeder = threading.Thread(target=self.enqueue, args=(accepted,))
        gateway = Gateway(self.home)
        gateway.wait_output("COM1: connect to phone SIEMENS S45")
        feeder.start()
        for _ in range(KILLS):
            time.sleep(rng.uniform(0.2, 1.2))
            gateway.proc.kill()
            gateway.stop()
            gateway = Gateway(self.home)
        feeder.join()
        self.addCleanup(gateway.stop)

        db_path = "file:%s?mode=ro" % self.home.file("Data", "qarn.db")

        def rows():
            db = sqlite3.connect(db_path, uri=True, timeout=10)
            try:
                return {r[0]: r[1:] for r in db.execute("SELECT id, state, resumed, text FROM messages")}
            finally:
                db.close()

        try:
            wait_for(lambda: all(r[0] == "sent" for r in rows().values()), 60, what="every message sent")
        except AssertionError:
            late = {i: r for i, r in rows().items() if r[0] != "sent"}
            raise AssertionError("not sent: %s" % sorted(late.items())[:10])
        stored = rows()
        self.assertEqual(set(stored), set(accepted), "each accepted id once in the store, nothing else")
        self.assertEqual({i: r[2] for i, r in stored.items()}, accepted)
        sent = collections.Counter(gammu.DecodePDU(bytes.fromhex(u), SMSC=True)["Text"] for u in self.sim.submitted())
        for message, (_, resumed, text) in stored.items():
            with self.subTest(message=message):
                self.assertIn(sent[text], (1, 2) if resumed else (1,))
        self.assertEqual(set(sent), set(accepted.values()), "nothing went out that was not accepted")


if __name__ == "__main__":
    unittest.main()
