"""GET /api/v1/inbox: received messages as the store joined them (a concatenated one whole,
with its parts), newest first, paged by the cursor, filtered by time; every reply checked
against api/openapi.json."""

import unittest

from apilib import ApiGateway
from qarnlib import wait_for
from webhooklib import deliver_unit

SENDER = "+79001234567"


class Inbox(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.g = ApiGateway(cls.addClassCleanup)
        cls.api = cls.g.api
        units = [deliver_unit(SENDER, "один ", 9, 2, 1), deliver_unit(SENDER, "два", 9, 2, 2),
                 deliver_unit("+79007654321", "alone", second=30)]
        for n, unit in enumerate(units):
            cls.g.sim.store("m%d" % n, unit)
        wait_for(lambda: len(cls.api.get("/api/v1/inbox").json()["messages"]) == 2, 90,
                 what="two received messages")

    def test_messages_come_joined_newest_first_a_page_at_a_time(self):
        first = self.api.get("/api/v1/inbox?limit=1")
        self.assertEqual(first.status, 200)
        page = first.json()
        self.assertEqual([m["from"] for m in page["messages"]], ["+79007654321"])
        self.assertIsNotNone(page["next"])
        second = self.api.get("/api/v1/inbox?limit=1&after=" + page["next"]).json()
        [joined] = second["messages"]
        self.assertEqual(joined["text"], "один два")
        self.assertTrue(joined["complete"])
        self.assertEqual(joined["route"], 1)
        self.assertEqual(joined["time"], "2026-12-25T12:00:00.000Z")
        self.assertEqual([(p["part"], p["of"], p["reference"], p["time"]) for p in joined["parts"]],
                         [(1, 2, 9, "2026-12-25T12:00:00.000Z"), (2, 2, 9, "2026-12-25T12:00:00.000Z")])
        self.assertEqual(self.api.get("/api/v1/inbox?limit=1&after=" + second["next"]).json(),
                         {"messages": [], "next": None})
        outgoing = self.api.get("/api/v1/messages").json()["messages"]
        self.assertEqual(outgoing, [], "received messages stay out of the outgoing list")

    def test_since_picks_by_the_moment_recorded_and_is_checked(self):
        newest = self.api.get("/api/v1/inbox?limit=1").json()["messages"][0]
        since = self.api.get("/api/v1/inbox?since=" + newest["received"]).json()["messages"]
        self.assertEqual([m["id"] for m in since if m["received"] >= newest["received"]],
                         [m["id"] for m in since])
        self.assertIn(newest["id"], [m["id"] for m in since])
        self.assertEqual(self.api.get("/api/v1/inbox?since=2099-01-01T00:00:00Z").json()["messages"], [])
        refused = self.api.get("/api/v1/inbox?since=yesterday")
        self.assertEqual(refused.status, 422)
        self.assertEqual(refused.error()["field"], "since")
        self.assertEqual(self.api.get("/api/v1/inbox?limit=0").error()["field"], "limit")
        self.assertEqual(self.api.get("/api/v1/inbox", token=None).status, 401)


if __name__ == "__main__":
    unittest.main()
