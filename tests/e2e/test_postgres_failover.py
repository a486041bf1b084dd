"""Two gateways on one PostgreSQL database, the one sending a long message killed with kill -9
between its parts: once its leases (LeaseTime 3 s) run out the other sends what it held, the
parts it had recorded as submitted never again (each part the phones received is counted); a
part whose outcome the killed one never read may go twice, and then its message is marked
resumed."""

import unittest

from apilib import ApiGateway
from partcount import received_parts, tagged_text
from qarnlib import wait_for
from test_postgres import NUMBER, server_for

MESSAGES = 6
PARTS = 3
LEASE = 3


class KilledHoldingLeases(unittest.TestCase):
    def test_its_messages_go_out_through_the_other_and_submitted_parts_never_again(self):
        server = server_for(self)
        east, west = [ApiGateway(self.addCleanup, sim_options={"baud": 19200}, StoreUrl=server.socket_url(),
                                 InstanceName=name, LeaseTime=LEASE) for name in ("east", "west")]
        reply = east.api.post("/api/v1/messages", {"messages": [{"to": NUMBER, "text": tagged_text(n, PARTS)}
                                                                for n in range(MESSAGES)]})
        self.assertEqual(reply.status, 202, reply.body)
        ids = {m["id"]: n for n, m in enumerate(reply.json()["messages"])}

        def halfway():
            return server.query("SELECT m.id FROM messages m JOIN parts p ON p.message_id = m.id "
                                "WHERE m.state = 'sending' AND m.lease_owner = 'east/route 1' "
                                "GROUP BY m.id HAVING count(*) FILTER (WHERE p.state = 'submitted') "
                                "BETWEEN 1 AND %d" % (PARTS - 1))
        wait_for(halfway, 30, interval=0.02, what="east between the parts of a message")
        east.gateway.proc.kill()
        east.gateway.proc.wait()
        held = server.query("SELECT m.id, m.lease_until_ms, p.part_no, p.state FROM messages m "
                            "LEFT JOIN parts p ON p.message_id = m.id "
                            "WHERE m.state = 'sending' AND m.lease_owner = 'east/route 1'")
        self.assertTrue(held, "east held leases when it died")
        submitted = {"m%04dp%s" % (ids[int(id)], part) for id, _, part, state in held if state == "submitted"}
        leases = {int(id): int(until) for id, until, _, _ in held}
        self.assertTrue(submitted)

        def sent():
            return all(west.api.get("/api/v1/messages/%d" % id).json()["state"] == "sent" for id in ids)
        wait_for(sent, 60, interval=0.2, what="every message sent")
        for id, started in server.query("SELECT message_id, max(started_ms) FROM attempts GROUP BY message_id"):
            if int(id) in leases:
                self.assertGreaterEqual(int(started), leases[int(id)], "taken once the lease ran out")
        counts = received_parts([east.sim, west.sim])
        resumed = {ids[int(id)] for id, flag in server.query("SELECT id, resumed FROM messages") if flag == "1"}
        for n in range(MESSAGES):
            for part in range(1, PARTS + 1):
                tag = "m%04dp%d" % (n, part)
                with self.subTest(part=tag):
                    if tag in submitted:
                        self.assertEqual(counts[tag], 1, "recorded as submitted: never again")
                    else:
                        self.assertIn(counts[tag], (1, 2) if n in resumed else (1,))
        west_got = received_parts([west.sim])
        for id in leases:
            rest = ["m%04dp%d" % (ids[id], part) for part in range(1, PARTS + 1)
                    if "m%04dp%d" % (ids[id], part) not in submitted]
            self.assertTrue(all(west_got[tag] >= 1 for tag in rest), "west sent the rest of what east held")


if __name__ == "__main__":
    unittest.main()
