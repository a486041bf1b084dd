"""The queue going out: the running gateway sends what `qarn send` queued, through every
route that covers the number, past a silent phone and one refusing for now; permanent
refusals fail at once, an overdue validity expires, long texts go in concatenated parts
(python3-gammu decodes them). QARN-SANITIZE"""

import sqlite3
import unittest

import gammu

from qarnlib import Gateway, Home, PhoneSim, run_qarn, wait_for

FINAL = ("sent", "delivered", "undelivered", "failed", "expired")


def decode(unit_hex):
    return gammu.DecodePDU(bytes.fromhex(unit_hex), SMSC=True)


class QueueHome:
    """A home with phones on routes numbered as given (AT unless the simulator's options say
    mode="nokia"), quick retries and long rests. The oracle reads units only with a centre
    number, so every route has one."""

    def __init__(self, test, routes, retries=5):
        self.home = Home()
        test.addCleanup(self.home.remove)
        self.home.use_free_ports()
        for name, value in (("SendRetries", retries), ("SendRetryDelay", 1), ("RouteFailLimit", 1),
                            ("RouteRestTime", 600)):
            self.home.config_set(name, value)
        self.sims = {}
        for route, (prefix, options) in routes.items():
            self.home.config_set("GsmEn%d" % route, "True")
            self.home.config_set("GsmPhoneType%d" % route, 0 if options.get("mode") == "nokia" else 1)
            self.home.config_set("GsmPhonePrefix%d" % route, prefix)
            self.home.config_set("GsmSmsc%d" % route, "+79168999100")
            self.sims[route] = PhoneSim(self.home, port=route, **options)
            test.addCleanup(self.sims[route].stop)
        self.gateway = Gateway(self.home)
        test.addCleanup(self.gateway.stop)

    def send(self, *args):
        status, out, err = run_qarn(self.home.path, "send", *args)
        if status != 0:
            raise AssertionError("qarn send failed: %r" % err)
        return int(out)

    def rows(self, ids):
        db = sqlite3.connect("file:%s?mode=ro" % self.home.file("Data", "qarn.db"), uri=True, timeout=10)
        try:
            marks = ",".join("?" * len(ids))
            return {row[0]: row[1:] for row in db.execute(
                "SELECT id, state, route, attempts, last_error, resumed FROM messages WHERE id IN (%s)" % marks,
                list(ids))}
        finally:
            db.close()

    def wait_final(self, ids, timeout=60):
        try:
            wait_for(lambda: all(r[0] in FINAL for r in self.rows(ids).values()), timeout,
                     what="messages %r final" % (ids,))
        except AssertionError as timed_out:
            # Say where they stood and what the gateway printed, so a slow run tells why.
            raise AssertionError("%s: %r\n%s" % (timed_out, self.rows(ids), self.gateway.output()[-4000:])) from None
        return self.rows(ids)


class ThreeRoutes(unittest.TestCase):
    def test_every_message_goes_out_once_through_a_live_route(self):
        # The working phone answers slowly, so the refusing route's dispatcher surely claims a
        # message while route 3 is busy.
        q = QueueHome(self, {1: ("79", {"silent": True}), 2: ("7", {"cms_error": 38}), 3: ("7902 8", {"slow": 100})})
        q.gateway.wait_output("COM2: connect to phone SIEMENS S45")
        q.gateway.wait_output("COM3: connect to phone SIEMENS S45")
        texts = ["queued %d" % k for k in range(8)]
        ids = [q.send("+7902123456%d" % k, text) for k, text in enumerate(texts)]
        rows = q.wait_final(ids)
        self.assertEqual({r[0] for r in rows.values()}, {"sent"}, rows)
        self.assertEqual({r[1] for r in rows.values()}, {3}, "only route 3 sends")
        sent = sorted(decode(unit)["Text"] for unit in q.sims[3].submitted())
        self.assertEqual(sent, sorted(texts), "each text once on the working phone")
        output = q.gateway.output()
        self.assertIn("Send SMS message from phone on serial port COM3 to phone +79021234560", output)
        self.assertIn("phone error code +CMS ERROR 38: network out of order", output)


class OneRoute(unittest.TestCase):
    def test_a_permanent_refusal_fails_at_once_with_its_meaning(self):
        q = QueueHome(self, {1: ("7", {"cms_error": 1})})
        q.gateway.wait_output("COM1: connect to phone SIEMENS S45")
        message = q.send("+79021234567", "nobody there")
        state, route, attempts, error, _ = q.wait_final([message])[message]
        self.assertEqual((state, route, attempts, error), ("failed", 1, 1, "+CMS ERROR 1: unassigned number"))

    def test_long_texts_go_in_parts_and_overdue_ones_expire(self):
        q = QueueHome(self, {1: ("7", {})})
        q.gateway.wait_output("COM1: connect to phone SIEMENS S45")
        overdue = q.send("--valid-for", "1", "+89021234567", "no route covers it in time")
        text = "a" * 152 + "€" + "b" * 30
        long = q.send("+79021234567", text)
        rows = q.wait_final([long])
        self.assertEqual(rows[long][0], "sent")
        units = [decode(u) for u in q.sims[1].submitted()]
        self.assertEqual([u["UDH"]["PartNumber"] for u in units], [1, 2])
        self.assertEqual({u["UDH"]["AllParts"] for u in units}, {2})
        self.assertEqual(len({u["UDH"]["ID8bit"] for u in units}), 1, "one reference")
        # The oracle leaves a NUL at the end for each escape it read.
        self.assertEqual("".join(u["Text"].rstrip("\0") for u in units), text)
        self.assertEqual(units[1]["Text"][0], "€", "the escape went whole to part 2")
        self.assertEqual(q.wait_final([overdue], timeout=10)[overdue][0], "expired")
        self.assertEqual(len(q.sims[1].submitted()), 2, "the expired one never went out")


if __name__ == "__main__":
    unittest.main()
