"""The state page of a running gateway: its interfaces, a route that runs on a simulated
phone, a route whose port does not open and a route that is off, and the counters after
sends and a received message; then SNPP switched off in the settings. QARN-SANITIZE: the page
reads the phone fields while the check thread writes them."""

import os
import re
import unittest
import urllib.parse

from qarnlib import Home, PhoneSim, http_body, http_exchange, run_qarn, start_web_gateway, wait_for
from test_setup import stored

HOW_ARE_YOU = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07"


def state_page(port):
    return http_body(http_exchange(port, b"GET /state.htm?mode=1 HTTP/1.0\r\n\r\n")).decode("utf-8")


def send(port, number, text):
    body = urllib.parse.urlencode({"p1": number, "p2": text}).encode()
    return http_body(http_exchange(port, b"POST /send.htm HTTP/1.0\r\nContent-Length: %d\r\n\r\n" % len(body) + body))


def row(*cells):
    return "".join("<td>%s</td>" % cell for cell in cells)


class StateOfARunningGateway(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        for name, value in (("GsmEn1", "T"), ("GsmPhoneType1", 1), ("GsmPortStr1", "COM1 baud=19200"),
                            ("GsmPhonePrefix1", "7902"), ("GsmEn2", "T"), ("GsmPhoneType2", 1),
                            ("GsmPortStr2", "COM99"), ("GsmPhonePrefix2", "7903")):
            cls.home.config_set(name, value)
        cls.sim = PhoneSim(cls.home, port=1)
        cls.gateway, cls.port = start_web_gateway(cls.home)
        cls.gateway.wait_output("Start GSM interface on serial port COM1")
        cls.gateway.wait_output("Can not start GSM interface on serial port COM99")

    @classmethod
    def tearDownClass(cls):
        cls.gateway.stop()
        cls.sim.stop()
        cls.home.remove()

    def test_routes_counters_and_interfaces(self):
        # The route's check thread has asked the phone who it is.
        wait_for(lambda: "Model: SIEMENS S45" in state_page(self.port), timeout=20, what="the phone's model")
        for text in ("Hello", "World"):
            self.assertIn(b"Message sent", send(self.port, "79021234567", text))
        self.assertEqual(len(self.sim.submitted()), 2)
        send(self.port, "12345", "no route serves it")
        self.sim.store("m.hex", HOW_ARE_YOU)
        messages = self.home.file("Msg")
        wait_for(lambda: any(n.startswith("insms") for n in os.listdir(messages)), timeout=30,
                 what="the received message's file")

        page = state_page(self.port)
        self.assertIn(row("Active", "started", "not started", "disabled"), page)
        self.assertIn(row("Port", "COM1", "COM99", "COM"), page)
        self.assertIn(row("Sent messages: min/hour/day (total)", "2 / 2 / 2 (2)"), page)
        self.assertIn(row("Not sent messages: min/hour/day (total)", "1 / 1 / 1 (1)"), page)
        self.assertIn(row("Receive messages: min/hour/day (total)", "1 / 1 / 1 (1)"), page)
        self.assertIn(row("Active", "started", "started"), page)
        self.assertIn(row("TCP/IP port", self.port, stored(self.home, "SnppPort")), page)
        self.assertIn(row("Active connections", 1, 0), page, "the request that asks counts")
        self.assertIn(row("Requests: min/hour/day (total)"), page)
        self.assertIn("SNPP interface", page)
        # The network cell holds what the phone reported, its quotes escaped; a route that is
        # off shows a phone that never opened.
        self.assertIn(row("Network info") + "<td>Network code: &quot;25001&quot;<br>", page)
        self.assertIn("<td>Network code: <br>Network status: <br>LAC: <br>CellID: </td></tr>", page)
        self.assertIn("SMS Total: 0</td></tr>", page)
        self.assertNotIn("#includevar", page)
        # Route 2's phone never opened, so what it covers waits in the queue; route 1's went out.
        self.assertEqual(run_qarn(self.home.path, "send", "+79031234567", "waits")[0], 0)
        page = state_page(self.port)
        self.assertIn(row("Queue length", 0, 1, 0), page)
        self.assertRegex(page, r"<tr><td>Oldest queued</td><td>none</td><td>\d+ s</td><td>none</td></tr>")
        http_requests = re.search(r"<td>Requests: min/hour/day \(total\)</td><td>(\d+) / ", page)
        self.assertGreaterEqual(int(http_requests.group(1)), 5)


class StateWithSnppOff(unittest.TestCase):
    def test_snpp_switched_off_shows_disabled_with_its_settings(self):
        home = Home()
        home.config_set("SnppEn", "F")
        gateway, port = start_web_gateway(home)
        try:
            page = state_page(port)
            self.assertIn(row("Active", "started", "disabled"), page)
            self.assertIn(row("TCP/IP port", port, stored(home, "SnppPort")), page)
            self.assertIn(row("Active connections", 1, 0), page)
            self.assertIn(row("Active", "disabled", "disabled", "disabled"), page)
            self.assertIn(row("Port", "COM", "COM", "COM"), page)
        finally:
            gateway.stop()
            home.remove()


if __name__ == "__main__":
    unittest.main()
