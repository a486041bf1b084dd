"""The HTTP API with real clients (urllib, curl) against the real gateway and a simulated
phone: every call, every refusal with its status, batches at the limit and past it,
idempotent submits, token rates, the body limit, metrics checked by promtool; every reply
the client receives is checked against api/openapi.json (apilib). QARN-SANITIZE"""

import json
import socket
import sqlite3
import subprocess
import time
import unittest
import urllib.parse

import gammu

from jsonschema import Draft202012Validator

from apilib import NUMBER, OPENAPI, OPENAPI_PATH, ApiClient, ApiGateway, add_token
from qarnlib import http_exchange, run_qarn, wait_for

# No route covers it: what is sent there stays queued.
NOWHERE = "+15550000000"


def unit_texts(sim):
    return [gammu.DecodePDU(bytes.fromhex(u), SMSC=True)["Text"] for u in sim.submitted()]


class Calls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.g = ApiGateway(cls.addClassCleanup)
        cls.api = cls.g.api

    def submit(self, body, status=202, **options):
        reply = self.api.post("/api/v1/messages", body, **options)
        self.assertEqual(reply.status, status, reply.body)
        return reply.json()

    def wait_state(self, id, state):
        return wait_for(lambda: (lambda m: m if m["state"] == state else None)(
            self.api.get("/api/v1/messages/%d" % id).json()), 30, what="message %d %s" % (id, state))

    def test_a_message_goes_out_and_reads_back_with_its_parts(self):
        reply = self.submit({"to": NUMBER, "text": "через API", "priority": 2, "report": False,
                             "valid_for": 600, "colour": "red"})
        self.assertEqual(reply["warnings"], [{"field": "colour", "message": "unknown field ignored"}])
        [made] = reply["messages"]
        self.assertEqual((made["state"], made["existing"], made["client_ref"]), ("queued", False, None))
        message = self.wait_state(made["id"], "sent")
        self.assertEqual((message["to"], message["text"], message["priority"], message["route"]),
                         (NUMBER, "через API", 2, 1))
        self.assertIsNotNone(message["valid_until"])
        self.assertEqual([(p["part"], p["state"]) for p in message["parts"]], [(1, "submitted")])
        self.assertEqual(len(message["attempts"]), 1)
        self.assertIn("через API", unit_texts(self.g.sim))
        listed = self.api.get("/api/v1/messages?state=sent&to=" + urllib.parse.quote(NUMBER)).json()
        self.assertIn(made["id"], [m["id"] for m in listed["messages"]])

    def test_a_batch_of_1000_is_queued_whole_and_1001_is_refused_whole(self):
        batch = [{"to": "+1555100%04d" % k, "text": "batch %d" % k} for k in range(1001)]
        refused = self.api.post("/api/v1/messages", {"messages": batch})
        self.assertEqual((refused.status, refused.error()["field"]), (422, "messages"))
        self.assertEqual(self.api.get("/api/v1/messages?to=%2B15551001000").json()["messages"], [])
        made = self.submit({"messages": batch[:1000], "extra": 1})["messages"]
        self.assertEqual(len(made), 1000)
        ids = [m["id"] for m in made]
        self.assertEqual(ids, sorted(set(ids)), "one new id each, in order")
        self.assertEqual(self.api.get("/api/v1/messages/%d" % ids[999]).json()["text"], "batch 999")

    def test_a_list_pages_newest_first_through_its_cursor(self):
        number = "+15552000001"
        ids = [m["id"] for m in self.submit({"messages": [{"to": number, "text": str(k)} for k in range(5)]})["messages"]]
        seen, after = [], ""
        while True:
            page = self.api.get("/api/v1/messages?limit=2&to=%s%s" % (urllib.parse.quote(number), after)).json()
            seen += [m["id"] for m in page["messages"]]
            if page["next"] is None:
                break
            after = "&after=" + page["next"]
        self.assertEqual(seen, ids[::-1])
        future = "2999-01-01T00:00:00Z"
        self.assertEqual(self.api.get("/api/v1/messages?since=" + future).json()["messages"], [])
        queued = self.api.get("/api/v1/messages?state=queued&to=" + urllib.parse.quote(number)).json()
        self.assertEqual(len(queued["messages"]), 5)
        for query, field in (("state=lost", "state"), ("limit=0", "limit"), ("limit=1001", "limit"),
                             ("since=yesterday", "since"), ("after=x", "after")):
            with self.subTest(query):
                refused = self.api.get("/api/v1/messages?" + query)
                self.assertEqual((refused.status, refused.error()["field"]), (422, field))

    def test_only_a_queued_message_can_be_cancelled(self):
        [queued] = self.submit({"to": NOWHERE, "text": "never"})["messages"]
        cancelled = self.api.post("/api/v1/messages/%d/cancel" % queued["id"])
        self.assertEqual((cancelled.status, cancelled.json()["state"]), (200, "cancelled"))
        again = self.api.post("/api/v1/messages/%d/cancel" % queued["id"])
        self.assertEqual((again.status, again.error()["code"]), (409, "conflict"))
        [sent] = self.submit({"to": NUMBER, "text": "too late"})["messages"]
        self.wait_state(sent["id"], "sent")
        self.assertEqual(self.api.post("/api/v1/messages/%d/cancel" % sent["id"]).status, 409)
        self.assertEqual(self.api.post("/api/v1/messages/999999/cancel").status, 404)
        self.assertEqual(self.api.get("/api/v1/messages/999999").status, 404)

    def test_a_client_reference_sends_once_per_token(self):
        body = {"to": NUMBER, "text": "once only", "client_ref": "order-17"}
        first = self.submit(body)["messages"][0]
        second = self.submit(body)["messages"][0]
        self.assertEqual((second["id"], second["existing"], second["client_ref"]), (first["id"], True, "order-17"))
        self.wait_state(first["id"], "sent")
        other = ApiClient(self.g.port, add_token(self.g.home, "other-app"))
        third = other.post("/api/v1/messages", body).json()["messages"][0]
        self.assertNotEqual(third["id"], first["id"], "another token's reference is its own")
        self.wait_state(third["id"], "sent")
        self.assertEqual(unit_texts(self.g.sim).count("once only"), 2)

    def test_each_field_is_checked_and_named(self):
        long_number = "+" + "7" * 20
        cases = [
            # body, field, words of the message
            ({"text": "x"}, "to", "must be a text"),
            ({"to": 79021234567, "text": "x"}, "to", "must be a text"),
            ({"to": "abc", "text": "x"}, "to", "Invalid phone number: abc"),
            ({"to": "  ", "text": "x"}, "to", "Empty phone number"),
            ({"to": long_number, "text": "x"}, "to", "Phone number too large: " + long_number),
            ({"to": NUMBER}, "text", "must be a text"),
            ({"to": NUMBER, "text": ""}, "text", "Empty message text"),
            ({"to": NUMBER, "text": "x" * 1025}, "text", "Message text too large"),
            ({"to": NUMBER, "text": "x", "client_ref": ""}, "client_ref", "1 to 100 bytes"),
            ({"to": NUMBER, "text": "x", "priority": "high"}, "priority", "integer"),
            ({"to": NUMBER, "text": "x", "report": "yes"}, "report", "true or false"),
            ({"to": NUMBER, "text": "x", "valid_for": 0}, "valid_for", "seconds"),
            ({"messages": []}, "messages", "1 to 1000"),
            ({"messages": [{"to": "+15553000001", "text": "fine"}, {"to": "x1", "text": "y"}]}, "messages[1].to",
             "Invalid phone number"),
            ({"messages": [{"to": NOWHERE, "text": "fine"}, 5]}, "messages[1]", "object"),
        ]
        for body, field, words in cases:
            with self.subTest(field=field, body=str(body)[:60]):
                reply = self.api.post("/api/v1/messages", body)
                self.assertEqual(reply.status, 422)
                error = reply.error()
                self.assertEqual((error["code"], error["field"]), ("invalid_field", field))
                self.assertIn(words, error["message"])
        self.assertEqual(self.api.get("/api/v1/messages?to=%2B15553000001").json()["messages"], [],
                         "the refused batch queued nothing")

    def test_a_body_that_is_no_json_object_is_malformed(self):
        for name, raw, headers in (("not JSON", b"{to:", {}), ("a list", b"[]", {}),
                                   ("bad UTF-8", b'{"to": "+7902", "text": "\xff"}', {}),
                                   ("form type", b'{"to": "+79021234567", "text": "x"}',
                                    {"Content-Type": "application/x-www-form-urlencoded"})):
            with self.subTest(name):
                reply = self.api.post("/api/v1/messages", raw=raw, headers=headers)
                self.assertEqual((reply.status, reply.error()["code"]), (400, "malformed"))

    def test_a_token_is_needed_and_a_wrong_one_is_a_failed_login(self):
        missing = self.api.get("/api/v1/routes", token=None)
        self.assertEqual((missing.status, missing.headers["WWW-Authenticate"]), (401, "Bearer"))
        wrong = self.api.get("/api/v1/routes", token="qarn_" + "A" * 43)
        self.assertEqual((wrong.status, wrong.headers["WWW-Authenticate"]), (401, "Bearer"))
        self.g.gateway.wait_output("127.0.0.1 - API token refused")
        basic = self.api.get("/api/v1/routes", token=None, headers={"Authorization": "Basic YWRtaW46cW9t"})
        self.assertEqual(basic.status, 401)
        # A token added while the gateway runs works at once; one removed, no more.
        late = ApiClient(self.g.port, add_token(self.g.home, "late"))
        self.assertEqual(late.get("/api/v1/routes").status, 200)
        self.assertEqual(run_qarn(self.g.home.path, "token", "remove", "late")[0], 0)
        self.assertEqual(late.get("/api/v1/routes").status, 401)
        # Past five refusals in a minute (one since the right token above) an address waits
        # before each try.
        for _ in range(4):
            self.api.get("/api/v1/routes", token="qarn_wrong")
        started = time.monotonic()
        self.assertEqual(self.api.get("/api/v1/routes", token="qarn_wrong").status, 401)
        self.assertGreaterEqual(time.monotonic() - started, 0.9)
        self.assertEqual(self.api.get("/api/v1/routes").status, 200, "a right token ends the wait")

    def test_a_token_over_its_rate_waits(self):
        slow = ApiClient(self.g.port, add_token(self.g.home, "slow", "--rate", "2/min"))
        self.assertEqual([slow.get("/api/v1/routes").status for _ in range(2)], [200, 200])
        over = slow.get("/api/v1/routes")
        self.assertEqual((over.status, over.error()["code"]), (429, "rate_limited"))
        self.assertTrue(1 <= int(over.headers["Retry-After"]) <= 30, over.headers["Retry-After"])
        self.assertEqual(self.api.get("/api/v1/routes").status, 200, "other tokens are not slowed")

    def test_routes_health_and_the_description(self):
        routes = self.api.get("/api/v1/routes").json()["routes"]
        self.assertEqual([(r["route"], r["enabled"], r["connected"]) for r in routes],
                         [(1, True, True), (2, False, False), (3, False, False)])
        self.assertEqual(routes[0]["phone"], "SIEMENS S45")
        health = self.api.get("/healthz", token=None)
        self.assertEqual((health.status, health.json()["status"], health.json()["routes_connected"]), (200, "ok", 1))
        described = self.api.get("/api/v1/openapi.json")
        with open(OPENAPI_PATH, "rb") as f:
            self.assertEqual(described.body, f.read())
        for path, method in (("/api/v1/nothing", "GET"), ("/api/v1/messages/abc", "GET"), ("/api/v1/routes", "POST")):
            with self.subTest(path=path, method=method):
                reply = self.api.call(method, path, documented=False)
                self.assertEqual((reply.status, reply.error()["code"]), (404, "not_found"))

    def test_the_description_is_openapi_3_1_whose_schemas_are_json_schemas(self):
        self.assertEqual(OPENAPI["openapi"], "3.1.0")
        for name, schema in OPENAPI["components"]["schemas"].items():
            with self.subTest(name):
                Draft202012Validator.check_schema(schema)
        calls = {(method.upper(), path) for path, item in OPENAPI["paths"].items() for method in item}
        self.assertEqual(calls, {("POST", "/api/v1/messages"), ("GET", "/api/v1/messages"),
                                 ("GET", "/api/v1/messages/{id}"), ("POST", "/api/v1/messages/{id}/cancel"),
                                 ("GET", "/api/v1/inbox"), ("GET", "/api/v1/routes"), ("GET", "/api/v1/openapi.json"),
                                 ("GET", "/healthz"), ("GET", "/metrics")})

    def test_metrics_pass_promtool_and_count_the_queue(self):
        self.submit({"to": NOWHERE, "text": "counted"})
        reply = self.api.get("/metrics", token=None)
        self.assertEqual(reply.status, 200)
        checked = subprocess.run(["promtool", "check", "metrics"], input=reply.body, capture_output=True, timeout=60)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        lines = reply.body.decode().splitlines()
        for line in ('qarn_route_connected{route="1"} 1', 'qarn_route_connected{route="2"} 0'):
            self.assertIn(line, lines)
        db = sqlite3.connect("file:%s?mode=ro" % self.g.home.file("Data", "qarn.db"), uri=True, timeout=10)
        queued = db.execute("SELECT count(*) FROM messages WHERE state = 'queued'").fetchone()[0]
        db.close()
        self.assertIn("qarn_queue_depth %d" % queued, lines)
        self.assertIn('qarn_messages{state="queued"} %d' % queued, lines)
        age = [float(l.split()[1]) for l in lines if l.startswith("qarn_queue_oldest_age_seconds ")]
        self.assertTrue(age and age[0] > 0, age)

    def test_curl_sends_and_reads(self):
        def curl(*args):
            done = subprocess.run(["curl", "-sS", "-w", "\n%{http_code}", "-H", "Authorization: Bearer " + self.g.token,
                                   *args], capture_output=True, timeout=60)
            body, _, code = done.stdout.decode().rpartition("\n")
            return int(code), json.loads(body)
        base = "http://127.0.0.1:%d/api/v1/messages" % self.g.port
        status, made = curl("-H", "Content-Type: application/json", "-d", '{"to": "%s", "text": "by curl"}' % NUMBER, base)
        self.assertEqual(status, 202)
        id = made["messages"][0]["id"]
        wait_for(lambda: curl(base + "/%d" % id)[1]["state"] == "sent", 30, what="sent")
        self.assertIn("by curl", unit_texts(self.g.sim))


class Guarded(unittest.TestCase):
    """A metrics token, a small body limit, and a store another process holds locked."""

    @classmethod
    def setUpClass(cls):
        cls.g = ApiGateway(cls.addClassCleanup, MetricsToken="scrape-me", ApiMaxBody=4000)
        cls.api = cls.g.api

    def test_a_body_over_the_limit_is_refused_unread(self):
        def body_of(size):
            head = json.dumps({"to": NOWHERE, "text": "limit", "pad": ""}).encode()
            return head[:-2] + b"x" * (size - len(head)) + head[-2:]
        self.assertEqual(len(body_of(4000)), 4000)
        self.assertEqual(self.api.post("/api/v1/messages", raw=body_of(4000)).status, 202)
        over = self.api.post("/api/v1/messages", raw=body_of(4001))
        self.assertEqual((over.status, over.error()["code"]), (413, "too_large"))
        # A declared terabyte is answered at once; the gateway reads none of it.
        started = time.monotonic()
        reply = http_exchange(self.g.port, b"POST /api/v1/messages HTTP/1.0\r\nAuthorization: Bearer " +
                              self.g.token.encode() + b"\r\nContent-Type: application/json\r\n"
                              b"Content-Length: 1000000000000\r\n\r\n{")
        self.assertTrue(reply.startswith(b"HTTP/1.0 413 Content Too Large\r\n"), reply[:100])
        self.assertLess(time.monotonic() - started, 15)

    def test_metrics_need_their_token_when_one_is_set(self):
        self.assertEqual(self.api.get("/metrics", token=None).status, 401)
        self.assertEqual(self.api.get("/metrics").status, 401, "an API token is not the metrics token")
        self.assertEqual(self.api.get("/metrics", token="scrape-me").status, 200)

    def test_a_locked_store_is_unavailable_until_it_is_free(self):
        db = sqlite3.connect(self.g.home.file("Data", "qarn.db"), isolation_level=None, timeout=30)
        db.execute("BEGIN IMMEDIATE")
        try:
            refused = self.api.post("/api/v1/messages", {"to": NUMBER, "text": "locked out"})
            self.assertEqual((refused.status, refused.error()["code"]), (503, "store_unavailable"))
            health = self.api.get("/healthz", token=None)
            self.assertEqual((health.status, health.json()["store"]["ok"]), (503, False))
        finally:
            db.execute("ROLLBACK")
            db.close()
        self.assertEqual(self.api.post("/api/v1/messages", {"to": NUMBER, "text": "let in"}).status, 202)
        self.assertEqual(self.api.get("/healthz", token=None).status, 200)


if __name__ == "__main__":
    unittest.main()
