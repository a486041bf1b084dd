"""Received messages and status changes leave the gateway: concatenated parts from a
simulated phone become one message (a relisted part ignored, a message missing a part
stored incomplete after ReassemblyTimeout), every event reaches a real webhook receiver that
refuses, hangs and recovers, signed and in order per message, and the receive command gets
each received message on its input and environment, is reported when it fails and is
stopped at its time limit."""

import json
import os
import sqlite3
import unittest

from qarnlib import Gateway, Home, PhoneSim, run_qarn, wait_for
from webhooklib import WebhookReceiver, deliver_unit

SECRET = "s3cret-ключ"
SENDER = "+79001234567"

# Stores what it is given in the directory named by its argument; fails or hangs when the
# message's text asks for it.
COMMAND = r'''
import json, os, sys, time
message = json.load(sys.stdin)
text = os.environ["QARN_TEXT"]
if text.startswith("fail"):
    print("failing on purpose", flush=True)
    print("second line", file=sys.stderr, flush=True)
    sys.exit(3)
if text.startswith("hang"):
    print("waiting", flush=True)
    time.sleep(60)
env = {k: os.environ[k] for k in ("QARN_FROM", "QARN_TEXT", "QARN_ID", "QARN_ROUTE", "QARN_TIME")}
with open(os.path.join(sys.argv[1], os.environ["QARN_ID"] + ".json"), "w") as f:
    json.dump({"stdin": message, "env": env}, f)
print("stored", os.environ["QARN_ID"])
'''


class Webhooks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.receiver = WebhookReceiver(SECRET, hang_s=3)
        cls.out = cls.home.file("command-out")
        os.makedirs(cls.out)
        script = cls.home.file("on-receive.py")
        with open(script, "w") as f:
            f.write(COMMAND)
        cls.home.use_free_ports()
        # Route 1 (AT) sends, route 2 (frames) receives: it reads a phone's messages in one scan.
        for name, value in (("GsmEn1", "True"), ("GsmPhoneType1", 1), ("GsmSmsc1", "+79168999100"),
                            ("GsmPhonePrefix1", "7902"), ("GsmEn2", "True"), ("GsmPhoneType2", 0),
                            ("GsmPhonePrefix2", "999"),
                            ("WebhookUrl", cls.receiver.url()), ("WebhookSecret", SECRET),
                            ("WebhookTimeout", 1), ("ReassemblyTimeout", 20),
                            ("ReceiveCommand", "/usr/bin/python3 %s %s" % (script, cls.out)),
                            ("ReceiveCommandTime", 2)):
            cls.home.config_set(name, value)
        cls.sender = PhoneSim(cls.home, port=1, mode="siemens")
        cls.sim = PhoneSim(cls.home, port=2, mode="nokia")
        cls.gateway = Gateway(cls.home)
        cls.gateway.wait_output("COM1: connect to phone SIEMENS S45", 30)

    @classmethod
    def tearDownClass(cls):
        cls.gateway.stop()
        cls.sim.stop()
        cls.sender.stop()
        cls.receiver.stop()
        cls.home.remove()

    def drop(self, *units):
        """Stores units (name, hex) in the receiving phone at once and waits until the gateway took them."""
        for name, unit in units:
            self.sim.store(name, unit)
        wait_for(lambda: not self.sim.stored(), 40, what="the units to leave the phone")

    def received_rows(self):
        db = sqlite3.connect("file:%s?mode=ro" % self.home.file("Data", "qarn.db"), uri=True, timeout=10)
        try:
            return db.execute("SELECT id, text, part_count, complete FROM messages WHERE outgoing = 0 "
                              "ORDER BY id").fetchall()
        finally:
            db.close()

    def received_from(self, text_start):
        found = [m for m in self.receiver.received() if m["text"].startswith(text_start)]
        return found

    def test_1_three_parts_make_one_message_once(self):
        parts = ["Раз, ", "два, ", "три 😀"]
        unit = [deliver_unit(SENDER, t, 40000, 3, n + 1, second=n, wide_reference=True) for n, t in enumerate(parts)]
        # The phone lists part 1 twice, and part 3 again after the message was whole.
        self.drop(("a1", unit[2]), ("a2", unit[0]), ("a3", unit[0]), ("a4", unit[1]))
        self.drop(("a5", unit[2]))
        message = wait_for(lambda: self.received_from("Раз"), 30, what="the message's webhook")[0]
        self.assertEqual(message["text"], "Раз, два, три 😀")
        self.assertEqual(message["from"], SENDER)
        self.assertEqual(message["route"], 2)
        self.assertTrue(message["complete"])
        self.assertEqual(message["time"], "2026-12-25T12:00:00.000Z")
        self.assertEqual([(p["part"], p["of"], p["reference"]) for p in message["parts"]],
                         [(1, 3, 40000), (2, 3, 40000), (3, 3, 40000)])

        path = os.path.join(self.out, "%d.json" % message["id"])
        wait_for(lambda: os.path.exists(path), 20, what="the receive command's file")
        with open(path) as f:
            seen = json.load(f)
        self.assertEqual(seen["stdin"], message)
        self.assertEqual(seen["env"], {"QARN_FROM": SENDER, "QARN_TEXT": "Раз, два, три 😀",
                                       "QARN_ID": str(message["id"]), "QARN_ROUTE": "2",
                                       "QARN_TIME": "2026-12-25T12:00:00.000Z"})
        self.gateway.wait_output("Receive command for message %d ended with status 0: stored %d"
                                 % (message["id"], message["id"]))
        self.assertEqual(self.received_rows(), [(message["id"], message["text"], 3, 1)])
        self.assertEqual(len(self.received_from("Раз")), 1)

    def test_2_a_message_missing_a_part_is_stored_incomplete(self):
        self.drop(("b1", deliver_unit(SENDER, "Только первая", 7, 2, 1)))
        message = wait_for(lambda: self.received_from("Только"), 60, what="the incomplete message")[0]
        self.assertFalse(message["complete"])
        self.assertEqual(message["text"], "Только первая")
        self.assertEqual([(p["part"], p["of"], p["reference"]) for p in message["parts"]], [(1, 2, 7)])

    def test_3_every_status_change_arrives_signed_in_order_past_refusals_and_a_hang(self):
        self.receiver.plan = ["refuse", "hang", "refuse"]
        ids = []
        for n in range(3):
            status, out, err = run_qarn(self.home.path, "send", "+7902123456%d" % n, "status %d" % n)
            self.assertEqual(status, 0, err)
            ids.append(int(out))
        wait_for(lambda: all(self.receiver.states(i) == ["queued", "sending", "sent"] for i in ids), 60,
                 what="every state of every message")
        requests = self.receiver.all_requests()
        self.assertEqual(self.receiver.plan, [], "every planned refusal and hang was met")
        for answer, headers, body in requests:
            self.assertTrue(self.receiver.signature_ok(headers, body), headers)
            event = json.loads(body)
            self.assertEqual(headers["X-Qarn-Event"], event["event"])
            self.assertEqual(headers["X-Qarn-Delivery"], event["delivery"])
            self.assertEqual(headers["Content-Type"], "application/json")
        delivered = [e for e in self.receiver.delivered() if e["event"] == "message.status"]
        self.assertEqual(len(delivered), 9, "each change once")
        sent = [e["message"] for e in delivered if e["message"]["state"] == "sent"]
        self.assertEqual(sorted(m["to"] for m in sent), ["+79021234560", "+79021234561", "+79021234562"])
        self.assertTrue(all(m["previous"] == "sending" and m["route"] == 1 for m in sent), sent)
        self.gateway.wait_output("failed: HTTP 503")

    def test_4_a_failing_command_is_reported_and_a_hanging_one_stopped(self):
        self.drop(("c1", deliver_unit(SENDER, "fail please")), ("c2", deliver_unit(SENDER, "hang please", second=1)))
        failing = wait_for(lambda: self.received_from("fail"), 30, what="the failing message")[0]
        hanging = wait_for(lambda: self.received_from("hang"), 30, what="the hanging message")[0]
        self.gateway.wait_output("Receive command for message %d ended with status 3: failing on purpose | "
                                 "second line" % failing["id"], 60)
        self.gateway.wait_output("Receive command for message %d was stopped after 2 s: waiting" % hanging["id"], 60)


if __name__ == "__main__":
    unittest.main()
