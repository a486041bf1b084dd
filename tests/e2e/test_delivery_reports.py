"""Delivery reports end to end: messages asking for reports go out through qarn-phonesim,
whose status reports (on AT phones stored and listed, or +CDS lines; through the frame
protocol messages of the report folder) come back and are matched to their parts. A
three-part message becomes delivered (the API, a real webhook receiver, the messages page,
`qarn message`); a permanent failure makes a message undelivered with the status in words,
on AT phones and through the frame protocol; a phone that sends no reports leaves its
message sent, and so does a report past the window, listed on the messages page as
unmatched (test_delivery_wrap: references that wrap). QARN-SANITIZE"""

import sqlite3
import unittest

from apilib import ApiClient, add_token
from qarnlib import (Gateway, Home, PhoneSim, basic_credentials, http_body, http_exchange, run_qarn,
                     wait_for)
from webhooklib import WebhookReceiver

SECRET = "reports"
NUMBER = "+79021234567"
THREE_PARTS = "Отчёт о доставке, часть за частью. " * 5  # 175 UCS2 units: three parts


class ReportHome:
    """A gateway with a phone per route (its simulator's report options given; AT unless
    FRAMES names the route), the API token "app" and a webhook receiver; every route has a
    centre number. SETTINGS: further (name, value) pairs."""

    def __init__(self, test, routes, frames=(), settings=()):
        self.home = Home()
        test.addCleanup(self.home.remove)
        self.port, _ = self.home.use_free_ports()
        self.receiver = WebhookReceiver(SECRET)
        test.addCleanup(self.receiver.stop)
        for name, value in (("WebhookUrl", self.receiver.url()), ("WebhookSecret", SECRET),
                            ("SendRetryDelay", 1), *settings):
            self.home.config_set(name, value)
        self.sims = {}
        for route, (prefix, reports) in routes.items():
            at = route not in frames
            settings = [("GsmEn", "True"), ("GsmPhoneType", int(at)), ("GsmPhonePrefix", prefix),
                        ("GsmSmsc", "+79168999100")]
            if at:
                settings.append(("GsmPortStr", "COM%d baud=115200" % route))
            for name, value in settings:
                self.home.config_set("%s%d" % (name, route), value)
            self.sims[route] = PhoneSim(self.home, port=route, mode="siemens" if at else "nokia",
                                        baud=115200 if at else None, extra=reports)
            test.addCleanup(self.sims[route].stop)
        self.api = ApiClient(self.port, add_token(self.home, "app"))
        self.gateway = Gateway(self.home)
        test.addCleanup(self.gateway.stop)
        for route in routes:
            self.gateway.wait_output("COM%d: connect to phone" % route if route not in frames else
                                     "Start GSM interface on serial port COM%d" % route, 30)

    def submit(self, *messages):
        reply = self.api.post("/api/v1/messages", {"messages": [dict(m, report=True) for m in messages]})
        if reply.status != 202:
            raise AssertionError("submit answered %d: %r" % (reply.status, reply.body))
        return [m["id"] for m in reply.json()["messages"]]

    def message(self, message_id):
        return self.api.get("/api/v1/messages/%d" % message_id).json()

    def wait_state(self, message_id, state, timeout=60):
        return wait_for(lambda: self.message(message_id)["state"] == state and self.message(message_id), timeout,
                        what="message %d %s" % (message_id, state))

    def query(self, sql, *args):
        db = sqlite3.connect("file:%s?mode=ro" % self.home.file("Data", "qarn.db"), uri=True, timeout=10)
        try:
            return db.execute(sql, args).fetchall()
        finally:
            db.close()

    def page(self, query):
        reply = http_exchange(self.port, b"GET /messages.htm?mode=1&" + query.encode() + b" HTTP/1.0\r\n" +
                              basic_credentials("admin", "qom") + b"\r\n")
        return http_body(reply).decode("utf-8")


def reports(*options):
    return ["--reports", *options, "--report-delay", "100"]


class Delivered(unittest.TestCase):
    def test_three_parts_delivered_through_the_api_the_webhook_the_page_and_the_command(self):
        r = ReportHome(self, {1: ("7", reports("delivered"))})
        message_id = r.submit({"to": NUMBER, "text": THREE_PARTS})[0]
        message = r.wait_state(message_id, "delivered")
        self.assertEqual(message["part_count"], 3)
        for part in message["parts"]:
            with self.subTest(part=part["part"]):
                delivery = part["delivery"]
                self.assertEqual(delivery["state"], "delivered")
                self.assertEqual(delivery["status"], 0)
                self.assertEqual(delivery["status_text"], "received by the recipient")
                self.assertIsNotNone(delivery["discharge_time"])
                self.assertGreaterEqual(delivery["reported"], part["updated"])

        states = wait_for(lambda: "delivered" in r.receiver.states(message_id) and r.receiver.states(message_id),
                          30, what="the webhook's message.status delivered")
        self.assertEqual(states, ["queued", "sending", "sent", "delivered"])
        last = [e for e in r.receiver.delivered() if e["event"] == "message.status"][-1]
        self.assertEqual((last["message"]["id"], last["message"]["previous"]), (message_id, "sent"))

        self.assertIn("<td>%s</td><td>delivered</td>" % THREE_PARTS, r.page("state=delivered"))
        status, out, _ = run_qarn(r.home.path, "message", str(message_id))
        self.assertEqual(status, 0)
        self.assertEqual(out.decode().count("delivery: delivered (received by the recipient)"), 3, out)
        r.gateway.wait_output("SMS message %d to phone %s delivered" % (message_id, NUMBER))
        self.assertEqual(r.query("SELECT count(*) FROM reports WHERE message_id IS NULL"), [(0,)])


class Undelivered(unittest.TestCase):
    def test_a_permanent_failure_makes_the_message_undelivered_with_the_reason(self):
        r = ReportHome(self, {1: ("7", reports("failed:0x46", "--cds"))})
        message_id = r.submit({"to": NUMBER, "text": "expires"})[0]
        message = r.wait_state(message_id, "undelivered")
        self.assertEqual(message["last_error"], "validity period expired")
        delivery = message["parts"][0]["delivery"]
        self.assertEqual((delivery["state"], delivery["status"], delivery["status_text"]),
                         ("undelivered", 0x46, "validity period expired"))
        event = wait_for(lambda: [e for e in r.receiver.delivered() if e["event"] == "message.status"
                                  and e["message"]["state"] == "undelivered"], 30, what="the undelivered webhook")[0]
        self.assertEqual(event["message"]["error"], "validity period expired")
        self.assertIn("<td>undelivered</td><td>1</td><td>1</td>", r.page("state=undelivered"))
        self.assertIn("<td>validity period expired</td>", r.page("state=undelivered"))


class Frames(unittest.TestCase):
    def test_a_frame_protocol_phones_reports_deliver_one_message_and_fail_another(self):
        r = ReportHome(self, {1: ("7902", reports("delivered")), 2: ("7903", reports("failed:0x46"))}, frames=(1, 2))
        delivered, failed = r.submit({"to": NUMBER, "text": THREE_PARTS}, {"to": "+79031234567", "text": "expires"})
        message = r.wait_state(delivered, "delivered")
        self.assertEqual([p["delivery"]["state"] for p in message["parts"]], ["delivered"] * 3)
        message = r.wait_state(failed, "undelivered")
        self.assertEqual(message["last_error"], "validity period expired")
        self.assertEqual(message["parts"][0]["delivery"]["status"], 0x46)
        states = wait_for(lambda: "undelivered" in r.receiver.states(failed) and r.receiver.states(failed), 30,
                          what="the undelivered webhook")
        self.assertEqual(states, ["queued", "sending", "sent", "undelivered"])


class LeftSent(unittest.TestCase):
    def test_a_phone_that_sends_no_report_leaves_its_message_sent(self):
        # Route 2's phone reports; once its message is delivered, route 1's phone, polled the
        # same way, has had its chance.
        r = ReportHome(self, {1: ("7902", reports("none")), 2: ("7903", reports("delivered"))})
        silent, reporting = r.submit({"to": NUMBER, "text": "lost"}, {"to": "+79031234567", "text": "found"})
        r.wait_state(reporting, "delivered")
        message = r.wait_state(silent, "sent")
        self.assertIsNone(message["parts"][0]["delivery"])
        self.assertEqual(r.query("SELECT count(*) FROM reports WHERE route = 1"), [(0,)])

    def test_a_report_past_the_window_stays_unmatched_and_is_listed(self):
        # A window of no time: every report comes after it closed.
        r = ReportHome(self, {1: ("7", reports("failed:0x46", "--cds"))}, settings=[("ReportWindow", 0)])
        message_id = r.submit({"to": NUMBER, "text": "too late"})[0]
        r.gateway.wait_output("Delivery report on route 1 for reference 1 to phone %s matches no SMS message: "
                              "validity period expired" % NUMBER, 60)
        self.assertEqual(r.message(message_id)["state"], "sent")
        page = r.page("state=unmatched")
        self.assertIn("<td>%s</td><td>status report for reference 1: validity period expired</td>"
                      "<td>unmatched</td><td>1</td>" % NUMBER, page)


if __name__ == "__main__":
    unittest.main()
