"""kill -9 of the gateway at random moments while messages are queued and sent, then a
restart: every accepted message is sent, and goes out once, or at most twice when the
store marks it resumed (a part whose outcome the killed gateway never read). A long message
killed between its parts goes on after the restart with the parts it lacked, under the
concatenation reference it started with (python3-gammu reads the units)."""

import collections
import random
import sqlite3
import threading
import time
import unittest

import gammu

from qarnlib import Gateway, Home, PhoneSim, run_qarn, wait_for

MESSAGES = 1000
FEEDERS = 4  # qarn send processes at once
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
        self.sim = PhoneSim(self.home, port=1, baud=921600)
        self.addCleanup(self.sim.stop)

    def enqueue(self, accepted, first):
        for k in range(first, MESSAGES, FEEDERS):
            status, out, _ = run_qarn(self.home.path, "send", "+79021234567", "crash %d" % k)
            if status == 0:
                accepted[int(out)] = "crash %d" % k

    def test_every_accepted_message_goes_out(self):
        rng = random.Random(16)
        accepted = {}
        feeders = [threading.Thread(target=self.enqueue, args=(accepted, k)) for k in range(FEEDERS)]
        gateway = Gateway(self.home)
        gateway.wait_output("COM1: connect to phone SIEMENS S45")
        for feeder in feeders:
            feeder.start()
        for _ in range(KILLS):
            time.sleep(rng.uniform(0.2, 1.2))
            gateway.proc.kill()
            gateway.stop()
            gateway = Gateway(self.home)
        for feeder in feeders:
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

    def test_a_long_message_killed_between_parts_resumes_with_its_reference(self):
        # Each reply comes late, so the kill falls between two of the six parts.
        self.sim.stop()
        self.sim = PhoneSim(self.home, port=1, slow=60)
        self.addCleanup(self.sim.stop)
        text = "".join("%03d " % k for k in range(225))  # 900 septets: six parts of up to 153
        gateway = Gateway(self.home)
        gateway.wait_output("COM1: connect to phone SIEMENS S45")
        # The short one takes the phone's first reference, which a restarted gateway would
        # give out again.
        first = int(run_qarn(self.home.path, "send", "+79021234567", "first")[1])
        long = int(run_qarn(self.home.path, "send", "+79021234567", text)[1])
        wait_for(lambda: len(self.sim.submitted()) >= 3, 30, what="the long message's second part")
        gateway.proc.kill()
        gateway.stop()
        before = len(self.sim.submitted()) - 1
        self.assertLess(before, 6, "the kill came before the last part")
        gateway = Gateway(self.home)
        self.addCleanup(gateway.stop)

        db_path = "file:%s?mode=ro" % self.home.file("Data", "qarn.db")

        def state():
            db = sqlite3.connect(db_path, uri=True, timeout=10)
            try:
                return db.execute("SELECT state, resumed, reference FROM messages WHERE id = ?", (long,)).fetchone()
            finally:
                db.close()

        wait_for(lambda: state()[0] == "sent", 60, what="the long message sent")
        _, resumed, reference = state()
        units = [gammu.DecodePDU(bytes.fromhex(u), SMSC=True) for u in self.sim.submitted()]
        self.assertEqual(units[0]["Text"], "first")
        parts = units[1:]
        self.assertEqual({p["UDH"]["ID8bit"] for p in parts}, {reference}, "one reference, the stored one")
        self.assertNotEqual(reference, 0, "not what a restarted gateway gives out first")
        self.assertEqual({p["UDH"]["AllParts"] for p in parts}, {6})
        numbers = collections.Counter(p["UDH"]["PartNumber"] for p in parts)
        self.assertEqual(set(numbers), set(range(1, 7)), "every part out")
        again = [n for n, count in numbers.items() if count > 1]
        self.assertLessEqual(len(again), 1 if resumed else 0, numbers)
        self.assertEqual(max(numbers.values()), 2 if again else 1)
        by_number = {p["UDH"]["PartNumber"]: p["Text"] for p in parts}
        self.assertEqual("".join(by_number[n] for n in range(1, 7)), text)
        self.assertTrue(resumed or len(parts) == 6)


if __name__ == "__main__":
    unittest.main()
