"""The sends of the send page and SNPP and the received messages are recorded in the message
store with their outcome, route and text, beside what the gateway already does with them."""

import os
import sqlite3
import subprocess
import unittest
import urllib.parse
import urllib.request

from qarnlib import Gateway, Home, PhoneSim, basic_credentials, http_body, http_exchange, run_qarn, wait_for

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "snpp", "snpp_client.pl")
# SMSC +79168999100, from +79101199508, UCS2 "Приве".
PRIVET = "07919761989901F0040B919701119905F80008502032118154800A041F04400438043204350442"


class MessageRecords(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.http_port, self.snpp_port = self.home.use_free_ports()
        self.home.config_set("SnppEn", "True")
        self.home.config_set("GsmEn2", "True")
        self.home.config_set("GsmPhoneType2", 1)
        self.home.config_set("GsmPhonePrefix2", "7902")
        self.sim = PhoneSim(self.home, port=2)
        self.gateway = Gateway(self.home)
        self.gateway.wait_output("COM2: connect to phone SIEMENS S45", 30)

    def tearDown(self):
        self.gateway.stop()
        self.sim.stop()
        self.home.remove()

    def rows(self):
        db = sqlite3.connect(self.home.file("Data", "qarn.db"))
        try:
            return db.execute("SELECT outgoing, number, text, state, route, part_count, centre_ms "
                              "FROM messages ORDER BY id").fetchall()
        finally:
            db.close()

    def snpp_page(self, text):
        """Net::SNPP's page of text to +79021234567; what the client printed."""
        return subprocess.run(["perl", CLIENT, str(self.snpp_port), "admin", "qom", "+79021234567", text],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120).stdout.decode()

    def test_page_snpp_and_received_messages_are_recorded(self):
        form = urllib.parse.urlencode({"p1": "+79021234567", "p2": "From the page"}).encode()
        with urllib.request.urlopen("http://127.0.0.1:%d/send.htm" % self.http_port, form, timeout=60) as r:
            self.assertIn(b"sms parts: 1", r.read())
        self.assertIn("send ok 250", self.snpp_page("Paged"))
        self.sim.store("privet", PRIVET)
        wait_for(lambda: len(self.rows()) == 3, timeout=60, what="three recorded messages")
        page, paged, received = self.rows()
        self.assertEqual(page[:6], (1, "+79021234567", "From the page  ip:127.0.0.1", "sent", 2, 1))
        self.assertEqual(paged[:6], (1, "+79021234567", "Paged", "sent", 2, 1))
        # The centre's time stamp, 23.02.2005 11:18:45 in zone +2, kept beside the moment recorded.
        self.assertEqual(received, (0, "+79101199508", "Приве", "received", 2, 1, 1109150325000))
        self.assertEqual(page[6], None, "a send has no centre time")
        status, out, _ = run_qarn(self.home.path, "message", "3")
        self.assertEqual(status, 0)
        self.assertIn("\ncentre time: 2005-02-23 09:18:45Z\n", out.decode("utf-8"))

        ask = b"GET /messages.htm?mode=1&state=sent HTTP/1.0\r\n"
        refused = http_exchange(self.http_port, ask + b"\r\n")
        self.assertTrue(refused.startswith(b"HTTP/1.1 401") or refused.startswith(b"HTTP/1.0 401"), refused[:40])
        self.assertNotIn(b"From the page", refused)
        wrong = http_exchange(self.http_port, ask + basic_credentials("admin", "guess") + b"\r\n")
        self.assertNotIn(b"From the page", wrong)
        page = http_body(http_exchange(self.http_port, ask + basic_credentials("admin", "qom") + b"\r\n")).decode()
        self.assertIn("<td>From the page  ip:127.0.0.1</td>", page)
        self.assertIn("<td>Paged</td>", page)
        self.assertNotIn("Приве", page)
        self.assertIn("2 messages, newest first", page)
        self.gateway.wait_output("127.0.0.1 - messages.htm login refused")

    def test_a_refused_send_is_recorded_failed_with_the_phone_reply(self):
        self.sim.stop()
        self.sim = PhoneSim(self.home, port=2, silent=True)
        form = urllib.parse.urlencode({"p1": "+79021234567", "p2": "Lost"}).encode()
        with urllib.request.urlopen("http://127.0.0.1:%d/send.htm" % self.http_port, form, timeout=120) as r:
            r.read()
        wait_for(lambda: len(self.rows()) == 1, timeout=60, what="the failed send recorded")
        db = sqlite3.connect(self.home.file("Data", "qarn.db"))
        state, error = db.execute("SELECT state, last_error FROM messages").fetchone()
        db.close()
        self.assertEqual(state, "failed")
        self.assertNotEqual(error, "")


if __name__ == "__main__":
    unittest.main()
