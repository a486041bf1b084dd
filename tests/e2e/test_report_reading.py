"""Status reports read by the running gateway from both phone families, after `qarn send
--report`: an AT phone's stored report is read and deleted while a malformed one stays in the
phone, told once with its hex however often the phone is listed; an AT phone that sends its
reports as +CDS lines has them read from the line; a frame-protocol phone's report, a message
of its report folder, is saved to its file as before and deleted."""

import glob
import os
import unittest

from qarnlib import wait_for
from test_queue_dispatch import QueueHome

# A status report cut short in its centre time stamp.
CUT_SHORT = "0006110B912143658709F16221520291"


class ReportsRead(unittest.TestCase):
    def test_both_families(self):
        q = QueueHome(self, {
            1: ("7902", {"extra": ["--reports", "delivered", "--report-delay", "200"]}),
            2: ("7903", {"extra": ["--reports", "failed:0x46", "--cds"]}),
            3: ("7904", {"mode": "nokia", "extra": ["--reports", "delivered", "--report-delay", "200"]}),
        })
        listed, lines, frames = q.sims[1], q.sims[2], q.sims[3]
        listed.store("a-cut-short", CUT_SHORT)  # location 1, listed before the report
        ids = [q.send("--report", number, "report me") for number in ("+79021234567", "+79031234567", "+79041234567")]
        rows = q.wait_final(ids)
        # Sent, or past it once the store matched a report that came quickly.
        self.assertLessEqual({r[0] for r in rows.values()}, {"sent", "delivered", "undelivered"}, rows)

        # Route 1: the report is read from the second listing on, past the malformed unit, and
        # deleted; the malformed one stays.
        wait_for(lambda: listed.stored() == ["a-cut-short"] and "COM1:delete SMS message 2 from" in q.gateway.output(),
                 60, what="the stored report read and deleted")
        # Route 2: the +CDS line's report.
        q.gateway.wait_output("COM2:SMS status report for +79031234567: reference 1, validity period expired", 60)
        # Route 3: the report folder's message in a file, then deleted.
        q.gateway.wait_output("3:delete SMS message from +79041234567: Delivered, SM received by the SME", 60)
        self.assertEqual(frames.stored(), [])
        texts = []
        for name in glob.glob(os.path.join(q.home.file("Msg"), "insms*.txt")):
            with open(name, "rb") as f:
                texts.append(f.read())
        self.assertTrue(any(b"From: +79041234567\r\n" in t and b"Message Text: Delivered, SM received by the SME\r\n" in t
                            for t in texts), texts)

        output = q.gateway.output()
        self.assertEqual(output.count("COM1:malformed SMS status report 1 left in the phone: " + CUT_SHORT), 1, output)
        self.assertNotIn("error reading SMS message", output)


if __name__ == "__main__":
    unittest.main()
