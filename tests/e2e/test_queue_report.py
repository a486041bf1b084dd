"""The queue on both phone families: a queued two-part message goes out on an AT phone and
through the frame protocol with one reference and its text whole, and `qarn send --report`
asks for a status report (TP-SRR) in every part; each part keeps the message reference its phone
answered (+CMGS: n, the frame protocol's submit result). python3-gammu decodes the units; its encoder,
given each decoded unit back as a report request or a plain submit, must give the same
octets. QARN-SANITIZE"""

import sqlite3
import unittest

import gammu

from qarnlib import wait_for
from test_queue_dispatch import QueueHome, decode

TEXT = "Отчёт о доставке " * 5  # 85 UCS2 units: two parts


def reencoded(unit_hex, report):
    fields = decode(unit_hex)
    fields["Type"] = "Status_Report" if report else "Submit"
    return gammu.EncodePDU(fields).hex().upper()


def phone_refs(q, message_id):
    db = sqlite3.connect("file:%s?mode=ro" % q.home.file("Data", "qarn.db"), uri=True, timeout=10)
    try:
        return [r[0] for r in db.execute("SELECT phone_ref FROM parts WHERE message_id = ? ORDER BY part_no",
                                         (message_id,))]
    finally:
        db.close()


class BothFamilies(unittest.TestCase):
    def test_two_parts_and_the_report_request_on_each(self):
        q = QueueHome(self, {1: ("7902", {}), 2: ("7903", {"mode": "nokia", "outbox_units": True})})
        numbers = {1: "+79021234567", 2: "+79031234567"}
        ids = {route: [q.send("--report", number, TEXT), q.send(number, "no report")]
               for route, number in numbers.items()}
        rows = q.wait_final([i for pair in ids.values() for i in pair])
        self.assertEqual({r[0] for r in rows.values()}, {"sent"}, rows)
        for route, sim in q.sims.items():
            with self.subTest(route=route):
                # One dispatcher per route sends in id order: the two parts, then the short one.
                wait_for(lambda: len(sim.submitted()) == 3, 10, what="three units on route %d" % route)
                units = sim.submitted()
                parts = [decode(u) for u in units[:2]]
                self.assertEqual([p["UDH"]["PartNumber"] for p in parts], [1, 2])
                self.assertEqual({p["UDH"]["AllParts"] for p in parts}, {2})
                self.assertEqual(len({p["UDH"]["ID8bit"] for p in parts}), 1, "one reference")
                self.assertEqual("".join(p["Text"] for p in parts), TEXT)
                self.assertEqual({p["Number"] for p in parts}, {numbers[route]})
                self.assertEqual(decode(units[2])["Text"], "no report")
                for unit, report in zip(units, (True, True, False)):
                    self.assertEqual(unit.upper(), reencoded(unit, report))
                # Both simulators count their references from 1, one per submit.
                self.assertEqual([phone_refs(q, i) for i in ids[route]], [[1, 2], [3]])


if __name__ == "__main__":
    unittest.main()
