"""Gateways on a PostgreSQL store: start-up refuses a database it cannot use with a text that
names the host and the database but never the password; submits while the database is away
are refused with 503 and accepted again once it is back; two gateways, each with its own
simulated phone, share one queue and one history and send every message exactly once, and
each shows the other's routes until it is killed and shown down; an outage is reported once
when it starts and once when it ends, and a send it cut short goes on at once. QARN-SANITIZE:
the API and the state page read the routes while the heartbeat and the dispatchers write them."""

import os
import time
import unittest
import urllib.request

import gammu

from apilib import ApiGateway
from partcount import received_parts, tagged_text
from qarnlib import Home, PostgresServer, run_qarn, wait_for

NUMBER = "+79021234567"


def server_for(test):
    server = PostgresServer()
    test.addCleanup(server.remove)
    if server.skip_reason:
        test.skipTest("no PostgreSQL server: " + server.skip_reason)
    return server


class StartUp(unittest.TestCase):
    def test_a_database_it_cannot_use_stops_start_up_naming_host_and_database(self):
        server = server_for(self)
        home = Home()
        self.addCleanup(home.remove)
        os.mkdir(home.file("Data"))
        for url, where, reason in (
                (server.url("Wrong-pw-3"), "127.0.0.1:%d/qarn" % server.port, "password authentication failed"),
                ("postgresql://qarn:Wrong-pw-3@127.0.0.1:1/qarn", "127.0.0.1:1/qarn", "refused")):
            home.config_set("StoreUrl", url)
            status, out, err = run_qarn(home.path, "--headless")
            err = err.decode("utf-8")
            self.assertEqual(status, 1, err)
            self.assertTrue(err.startswith("Program failed\nCan not open the message store postgresql://qarn@"
                                           + where + ": "), err)
            self.assertIn(reason, err)
            self.assertNotIn("Wrong-pw-3", err + out.decode("utf-8"))


class TwoGateways(unittest.TestCase):
    def test_messages_through_either_go_out_once_and_both_show_them(self):
        server = server_for(self)
        gateways = [ApiGateway(self.addCleanup, StoreUrl=server.socket_url(), InstanceName=name)
                    for name in ("east", "west")]
        ids = {}
        for round in range(5):
            for n, g in enumerate(gateways):
                texts = ["m%d-%d-%d" % (round, n, k) for k in range(2)]
                reply = g.api.post("/api/v1/messages", {"messages": [{"to": NUMBER, "text": t} for t in texts]})
                self.assertEqual(reply.status, 202, reply.body)
                ids.update(zip(texts, (m["id"] for m in reply.json()["messages"])))

        def sent_everywhere():
            return all(g.api.get("/api/v1/messages/%d" % id).json()["state"] == "sent"
                       for id in ids.values() for g in gateways)
        wait_for(sent_everywhere, 60, interval=0.2, what="every message sent")
        texts = [gammu.DecodePDU(bytes.fromhex(unit), SMSC=True)["Text"]
                 for g in gateways for unit in g.sim.submitted()]
        self.assertEqual(sorted(texts), sorted(ids), "each message once, through one of the phones")
        for g in gateways:
            listed = g.api.get("/api/v1/messages?limit=100").json()["messages"]
            self.assertEqual(sorted(m["id"] for m in listed), sorted(ids.values()))


class Instances(unittest.TestCase):
    def test_each_shows_every_instances_routes_and_one_killed_goes_down(self):
        server = server_for(self)
        east, west = [ApiGateway(self.addCleanup, StoreUrl=server.socket_url(), InstanceName=name, HeartbeatTime=1)
                      for name in ("east", "west")]

        def routes(g):
            return {(r["instance"], r["route"]): r for r in g.api.get("/api/v1/routes").json()["routes"]}

        def lines(g):
            return g.api.get("/metrics", token=None).body.decode().splitlines()
        for g, other in ((east, "west"), (west, "east")):
            seen = wait_for(lambda: (other, 1) in routes(g) and routes(g), 15, what="the other instance's routes")
            self.assertEqual(sorted(seen), [(name, n) for name in ("east", "west") for n in (1, 2, 3)])
            self.assertEqual([(r["state"], r["device"], r["connected"], r["down"]) for r in
                              (seen[(other, 1)], seen[(other, 2)])],
                             [("connected", "COM1", True, False), ("off", None, False, False)])
            self.assertEqual(seen[(other, 1)]["phone"], "SIEMENS S45")
            self.assertIn('qarn_instance_up{instance="%s"} 1' % other, lines(g))
        page = urllib.request.urlopen("http://127.0.0.1:%d/state.htm?mode=1" % east.port, timeout=30).read().decode()
        self.assertIn("<td>Instance east (this gateway)</td><td>connected<br>COM1<br>Queue: 0</td><td>off</td>", page)
        self.assertIn("<td>Instance west</td><td>connected<br>COM1<br>Queue: 0</td>", page)

        west.gateway.proc.kill()
        wait_for(lambda: routes(east)[("west", 1)]["down"], 15, interval=0.2, what="west shown down")
        self.assertIn('qarn_instance_up{instance="west"} 0', lines(east))
        self.assertIn('qarn_instance_route_connected{instance="west",route="1"} 0', lines(east))
        page = urllib.request.urlopen("http://127.0.0.1:%d/state.htm?mode=1" % east.port, timeout=30).read().decode()
        self.assertIn("<td>Instance west (down)</td>", page)


class DatabaseRestart(unittest.TestCase):
    def test_submits_are_refused_while_it_is_away_and_go_out_once_it_is_back(self):
        server = server_for(self)
        g = ApiGateway(self.addCleanup, StoreUrl=server.socket_url())
        server.stop()
        refused = g.api.post("/api/v1/messages", {"to": NUMBER, "text": "while away"})
        self.assertEqual(refused.status, 503, refused.body)
        self.assertTrue(server.start())

        def accepted():
            reply = g.api.post("/api/v1/messages", {"to": NUMBER, "text": "after"})
            return reply if reply.status == 202 else None
        [made] = wait_for(accepted, 30, interval=0.2, what="a submit accepted again").json()["messages"]
        wait_for(lambda: g.api.get("/api/v1/messages/%d" % made["id"]).json()["state"] == "sent", 30,
                 what="the message sent")
        texts = [gammu.DecodePDU(bytes.fromhex(unit), SMSC=True)["Text"] for unit in g.sim.submitted()]
        self.assertEqual(texts, ["after"], "the refused submit left nothing to send")

    def test_a_send_the_outage_cut_short_goes_on_at_once_when_it_is_back(self):
        server = server_for(self)
        g = ApiGateway(self.addCleanup, sim_options={"baud": 9600}, StoreUrl=server.socket_url())
        [made] = g.api.post("/api/v1/messages", {"to": NUMBER, "text": tagged_text(1, 3)}).json()["messages"]
        wait_for(lambda: server.query("SELECT 1 FROM parts WHERE state = 'submitted'"), 30, interval=0.02,
                 what="a first part submitted")
        server.stop()
        time.sleep(2.5)  # away for longer than a part takes at 9600 baud: recording the next one fails
        self.assertTrue(server.start())
        wait_for(lambda: g.api.get("/api/v1/messages/%d" % made["id"]).json().get("state") == "sent", 30,
                 interval=0.2, what="sent long before its lease of 600 s ran out")
        parts = received_parts([g.sim])
        self.assertEqual((parts["m0001p1"], parts["m0001p3"]), (1, 1), "the part submitted before is not sent again")
        self.assertIn(parts["m0001p2"], (1, 2))

    def test_an_outage_is_reported_once_when_it_starts_and_once_when_it_ends(self):
        server = server_for(self)
        g = ApiGateway(self.addCleanup, StoreUrl=server.socket_url(), InstanceName="east", HeartbeatTime=1)
        before = len(g.gateway.output().splitlines())
        server.stop()
        time.sleep(4)  # each dispatcher and the heartbeat try the store every second or so meanwhile
        self.assertTrue(server.start())
        for who in ("east/route 1", "east"):
            g.gateway.wait_output("%s: the message store answers again" % who, 30)
        lines = g.gateway.output().splitlines()[before:]
        failures = [l for l in lines if "Message store postgresql://" in l and "Queue: " not in l]
        self.assertLessEqual(len(failures), 3, "once by the dispatcher, the heartbeat and the notifier:\n"
                             + "\n".join(lines))
        for who in ("east/route 1", "east"):
            self.assertEqual(sum(l.endswith(" %s: the message store answers again" % who) for l in lines), 1)


if __name__ == "__main__":
    unittest.main()
