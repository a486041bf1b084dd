"""Delivery reports of 300 messages to one number through one AT phone, so the phone's
message references wrap: every report finds its own message."""

import unittest

from qarnlib import wait_for
from test_delivery_reports import NUMBER, ReportHome, reports


class Wrapping(unittest.TestCase):
    def test_300_messages_to_one_number_each_get_their_own_report(self):
        # Two halves, the second sent once the first is delivered: its messages take again the
        # references of the first's, whose reports have all come, so each report must go to the
        # newer message with its reference (a report coming after its reference is used again
        # would go to the newer one too: the most recent part takes it).
        r = ReportHome(self, {1: ("7", reports("delivered", "--cds"))})
        ids = []
        for half in range(2):
            ids += r.submit(*({"to": NUMBER, "text": "w%d" % k} for k in range(150 * half, 150 * half + 150)))
            wait_for(lambda: r.query("SELECT count(*) FROM messages WHERE state = 'delivered'")[0][0] == len(ids),
                     120, interval=0.5, what="%d messages delivered" % len(ids))
        refs = [row[0] for row in r.query("SELECT phone_ref FROM parts ORDER BY message_id")]
        self.assertGreater(len(refs), len(set(refs)), "the phone's references wrapped")
        # Each part took exactly one report, naming its own reference; none is left over.
        matched = r.query("SELECT r.message_id, count(*), min(r.reference = p.phone_ref) FROM reports r "
                          "JOIN parts p ON p.message_id = r.message_id AND p.part_no = r.part_no "
                          "GROUP BY r.message_id ORDER BY r.message_id")
        self.assertEqual(matched, [(i, 1, 1) for i in ids])
        self.assertEqual(r.query("SELECT count(*) FROM reports WHERE message_id IS NULL"), [(0,)])


if __name__ == "__main__":
    unittest.main()
