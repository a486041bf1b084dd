"""Several gateways on one store under faults. Three processes on one PostgreSQL database,
each with two simulated phones whose prefix lists overlap, take 3,000 messages through the API
of random instances; one is killed with kill -9 in the middle and the database restarted once.
Two processes on one SQLite file take 1,000 with one killed. Every message is sent exactly once,
or at most twice when marked resumed (each part the phones received is counted), and every
instance lists them all."""

import random
import sqlite3
import threading
import time
import unittest
import urllib.error

from apilib import ApiClient, add_token
from partcount import received_parts, single_text
from qarnlib import Gateway, Home, PhoneSim, wait_for
from test_postgres import server_for

BATCH = 100
# Routes 1 and 2 of each instance: every number stays covered by two instances when one dies.
PREFIXES = (("7902,7903", "7"), ("7903,7904", "7902"), ("7904", "7902,7903"))
NUMBERS = ("+79021234567", "+79031234567", "+79041234567")


class Instance:
    """A gateway with phones on COM1 and COM2 in a home of its own; SETTINGS are stored first."""

    def __init__(self, test, name, prefixes, **settings):
        self.home = Home()
        test.addCleanup(self.home.remove)
        self.port, _ = self.home.use_free_ports()
        values = [("InstanceName", name), ("LeaseTime", 3), ("HeartbeatTime", 1), ("SendRetryDelay", 1),
                  *settings.items()]
        for n, prefix in enumerate(prefixes, 1):
            values += [("GsmEn%d" % n, "True"), ("GsmPhoneType%d" % n, 1), ("GsmPortStr%d" % n, "COM%d baud=115200" % n),
                       ("GsmPhonePrefix%d" % n, prefix), ("GsmSmsc%d" % n, "+79168999100")]
        for key, value in values:
            self.home.config_set(key, value)
        self.api = ApiClient(self.port, add_token(self.home, "app"))
        self.sims = [PhoneSim(self.home, port=n, baud=921600) for n in range(1, len(prefixes) + 1)]
        for sim in self.sims:
            test.addCleanup(sim.stop)
        self.gateway = None
        self.start()
        test.addCleanup(lambda: self.gateway.stop())

    def start(self):
        if self.gateway:
            self.gateway.stop()
        self.gateway = Gateway(self.home)
        self.gateway.wait_output("Start HTTP interface on port %d" % self.port)
        for n in range(1, len(self.sims) + 1):
            self.gateway.wait_output("COM%d: connect to phone" % n, 30)

    def alive(self):
        return self.gateway.proc.poll() is None


class Fleet:
    """Submits MESSAGES in batches of BATCH to random living instances, each message with its
    client reference, so a batch whose answer was lost (the database going away mid-commit)
    is sent again without queueing twice."""

    def __init__(self, instances, messages, seed):
        self.instances = instances
        self.messages = messages
        self.rng = random.Random(seed)
        self.submitted = 0  # messages accepted so far; the submitting thread writes it
        self.ids = {}       # id -> message number
        self.thread = threading.Thread(target=self.submit_all)

    def submit_all(self):
        for first in range(0, self.messages, BATCH):
            body = {"messages": [{"to": NUMBERS[n % len(NUMBERS)], "text": single_text(n), "client_ref": "c%d" % n}
                                 for n in range(first, min(first + BATCH, self.messages))]}
            deadline = time.monotonic() + 60
            while True:
                reply = self.try_submit(body)
                if reply is not None and reply.status == 202:
                    break
                if time.monotonic() > deadline:
                    raise AssertionError("batch from %d never accepted" % first)
                time.sleep(0.1)
            self.ids.update({m["id"]: first + k for k, m in enumerate(reply.json()["messages"])})
            self.submitted = first + len(body["messages"])

    def try_submit(self, body):
        living = [i for i in self.instances if i.alive()]
        try:
            return self.rng.choice(living).api.post("/api/v1/messages", body, documented=False)
        except (OSError, urllib.error.URLError):
            return None  # killed while it answered

    def wait_submitted(self, count):
        wait_for(lambda: self.submitted >= count, 60, interval=0.05, what="%d messages submitted" % count)


def listed_ids(instance):
    """Every outgoing message's id as the instance's API lists them, page by page."""
    ids, after = [], ""
    while True:
        page = instance.api.get("/api/v1/messages?limit=1000" + after, documented=False).json()
        ids += [m["id"] for m in page["messages"]]
        if not page["next"]:
            return ids
        after = "&after=" + page["next"]


class FaultsOnOneStore:
    def check_every_message_once(self, instances, fleet, states):
        """STATES: the store's (id, state, resumed) rows."""
        self.assertEqual(sorted(fleet.ids.values()), list(range(fleet.messages)), "one id per message")
        rows = {int(id): (state, resumed in ("1", 1)) for id, state, resumed in states()}
        self.assertEqual(set(rows), set(fleet.ids), "the store holds the accepted messages and nothing else")
        counts = received_parts([sim for i in instances for sim in i.sims])
        twice = 0
        for id, (state, resumed) in rows.items():
            tag = "m%04dp1" % fleet.ids[id]
            self.assertEqual(state, "sent", tag)
            self.assertIn(counts[tag], (1, 2) if resumed else (1,), tag)
            twice += counts[tag] == 2
        self.assertEqual(sum(counts.values()), len(rows) + twice, "nothing went out that was not accepted")
        for instance in instances:
            self.assertEqual(sorted(listed_ids(instance)), sorted(fleet.ids), "the history on every instance")

    def run_fleet(self, instances, messages, restart_store=None):
        """Submits, kills the first instance a third of the way, restarts the store (when given)
        two thirds of the way, waits for every message to be sent and starts the killed one again."""
        fleet = Fleet(instances, messages, seed=messages)
        fleet.thread.start()
        fleet.wait_submitted(messages // 3)
        instances[0].gateway.proc.kill()
        instances[0].gateway.proc.wait()
        if restart_store:
            fleet.wait_submitted(2 * messages // 3)
            restart_store()
        fleet.thread.join()
        return fleet


class ThreeInstancesOnPostgres(FaultsOnOneStore, unittest.TestCase):
    def test_3000_messages_through_a_kill_and_a_database_restart(self):
        server = server_for(self)
        instances = [Instance(self, name, prefixes, StoreUrl=server.socket_url())
                     for name, prefixes in zip(("east", "west", "north"), PREFIXES)]

        def restart():
            server.stop()
            time.sleep(0.5)
            self.assertTrue(server.start())
        fleet = self.run_fleet(instances, 3000, restart)

        def states():
            return server.query("SELECT id, state, resumed FROM messages")
        wait_for(lambda: all(s == "sent" for _, s, _ in states()), 120, interval=0.5, what="every message sent")
        instances[0].start()
        self.check_every_message_once(instances, fleet, states)


class TwoProcessesOnSqlite(FaultsOnOneStore, unittest.TestCase):
    def test_1000_messages_through_a_kill(self):
        shared = Home()
        self.addCleanup(shared.remove)
        instances = [Instance(self, name, prefixes, DataPath=shared.path)
                     for name, prefixes in zip(("east", "west"), PREFIXES[1:])]
        fleet = self.run_fleet(instances, 1000)

        def states():
            db = sqlite3.connect("file:%sqarn.db?mode=ro" % shared.path, uri=True, timeout=10)
            try:
                return db.execute("SELECT id, state, resumed FROM messages").fetchall()
            finally:
                db.close()
        wait_for(lambda: all(s == "sent" for _, s, _ in states()), 120, interval=0.5, what="every message sent")
        instances[0].start()
        self.check_every_message_once(instances, fleet, states)


if __name__ == "__main__":
    unittest.main()
