"""The send page end to end: the gateway in a temporary home with two simulated AT phones,
route 1 for numbers beginning with 7, route 2 for 8. Forms posted by curl and urllib reach
the simulator's outbox; python3-gammu decodes what was submitted."""

import subprocess
import threading
import time
import unittest
import urllib.parse
import urllib.request

import gammu

from qarnlib import Gateway, Home, PhoneSim, basic_credentials, http_body, http_exchange, wait_for

SUFFIX = "  ip:127.0.0.1"


def decode(unit_hex):
    return gammu.DecodePDU(bytes.fromhex(unit_hex), SMSC=True)


class SendPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.port, _ = cls.home.use_free_ports()
        for route, prefix in ((1, "7"), (2, "8")):
            cls.home.config_set("GsmEn%d" % route, "True")
            cls.home.config_set("GsmPhoneType%d" % route, 1)
            cls.home.config_set("GsmPhonePrefix%d" % route, prefix)
        cls.home.config_set("GsmSmsc1", "+79168999100")
        cls.sims = [PhoneSim(cls.home, port=1), PhoneSim(cls.home, port=2)]
        cls.gateway = Gateway(cls.home)
        cls.gateway.wait_output("COM1: connect to phone SIEMENS S45")
        cls.gateway.wait_output("COM2: connect to phone SIEMENS S45")

    @classmethod
    def tearDownClass(cls):
        cls.gateway.stop()
        for sim in cls.sims:
            sim.stop()
        cls.home.remove()

    def url(self):
        return "http://127.0.0.1:%d/send.htm" % self.port

    def post(self, number, text):
        body = urllib.parse.urlencode({"mode": "2", "p1": number, "p2": text}).encode()
        with urllib.request.urlopen(self.url(), data=body, timeout=60) as reply:
            return reply.read().decode("utf-8")

    def sent_during(self, action, route=1):
        """Runs action; returns its result and the units route's phone received meanwhile."""
        sim = self.sims[route - 1]
        before = len(sim.submitted())
        result = action()
        return result, sim.submitted()[before:]

    def test_form_posted_by_curl_reaches_the_phone(self):
        page, units = self.sent_during(lambda: subprocess.run(
            ["curl", "-s", "-d", "mode=2", "--data-urlencode", "p1=+79021234567",
             "--data-urlencode", "p2=Hi <there>", self.url()],
            stdout=subprocess.PIPE, check=True).stdout.decode("utf-8"))
        self.assertIn("Message sent successfully.", page)
        self.assertIn("phone: +79021234567<br>text: Hi &lt;there&gt;" + SUFFIX + "<br>sms parts: 1", page)
        self.assertEqual(len(units), 1)
        sms = decode(units[0])
        self.assertEqual(sms["Number"], "+79021234567")
        self.assertEqual(sms["SMSC"]["Number"], "+79168999100")
        self.assertEqual(sms["Text"], "Hi <there>" + SUFFIX)
        self.assertEqual(sms["UDH"]["Type"], "NoUDH")
        self.gateway.wait_output("Send SMS message from phone on serial port COM1 to phone +79021234567 via SMSC "
                                 "+79168999100: Hi <there>" + SUFFIX + ", sms parts 1")

    def test_get_with_a_query_sends_like_the_form(self):
        def get():
            with urllib.request.urlopen(self.url() + "?p1=%2B79021234567&p2=test", timeout=60) as reply:
                return reply.read().decode("utf-8")
        page, units = self.sent_during(get)
        self.assertIn("text: test" + SUFFIX, page)
        self.assertEqual([decode(u)["Text"] for u in units], ["test" + SUFFIX])

    def test_parts_alphabets_and_references(self):
        cyr = "\u0416"
        rows = [
            # name, p2 (the suffix makes 14 more characters), coding, texts of the parts
            ("140 ASCII, one part", "a" * 126, "Default_No_Compression", ["a" * 126 + SUFFIX]),
            ("141 ASCII, 140 and 1", "a" * 127, "Default_No_Compression",
             [("a" * 127 + SUFFIX)[:140], "1"]),
            ("65 Cyrillic, one UCS2 part", cyr * 51, "Unicode_No_Compression", [cyr * 51 + SUFFIX]),
            ("66 Cyrillic, 65 and 1", cyr * 52, "Unicode_No_Compression", [(cyr * 52 + SUFFIX)[:65], "1"]),
            ("one Cyrillic in 100, 65 and 35", "b" * 40 + cyr + "b" * 45, "Unicode_No_Compression",
             [("b" * 40 + cyr + "b" * 45 + SUFFIX)[:65], ("b" * 40 + cyr + "b" * 45 + SUFFIX)[65:]]),
            ("outside the default alphabet", "a[]{}~b", "Default_No_Compression", ["a?????b" + SUFFIX]),
        ]
        first = None  # (row index, reference) of the first split text; one reference per text
        for index, (name, text, coding, parts) in enumerate(rows):
            with self.subTest(name):
                page, units = self.sent_during(lambda: self.post("+79021234567", text))
                self.assertIn("<br>sms parts: %d</p>" % len(parts), page)
                decoded = [decode(u) for u in units]
                self.assertEqual([s["Text"] for s in decoded], parts)
                self.assertEqual({s["Coding"] for s in decoded}, {coding})
                if len(parts) == 1:
                    self.assertEqual(decoded[0]["UDH"]["Type"], "NoUDH")
                    continue
                refs = {s["UDH"]["ID8bit"] for s in decoded}
                self.assertEqual(len(refs), 1)
                self.assertEqual([(s["UDH"]["AllParts"], s["UDH"]["PartNumber"]) for s in decoded],
                                 [(len(parts), k) for k in range(1, len(parts) + 1)])
                ref = refs.pop()
                first = first or (index, ref)
                self.assertEqual(ref, (first[1] + index - first[0]) % 256)

    def test_refusals_show_their_cause(self):
        rows = [
            ("empty text", "+79021234567", "", "Empty message text",
             "Can not send SMS message - empty message text"),
            ("1025 bytes", "+79021234567", "x" * 1025, "Message text too large",
             "Can not send SMS message - message text too large (1025 bytes)"),
            ("inner blanks", "+7 902 123", "x", "Invalid phone number: +7 902 123",
             "Can not send SMS message - invalid phone number: +7 902 123"),
            ("no route", "+99123", "x",
             "Can not find suitable active GSM interface to send SMS message to phone number +99123",
             "Can not find suitable active GSM interface to send SMS message to phone number +99123"),
        ]
        for name, number, text, cause, report in rows:
            with self.subTest(name):
                page, units = self.sent_during(lambda: self.post(number, text))
                self.assertIn("Message was not sent.", page)
                self.assertIn("Cause: " + cause + "</p>", page)
                self.assertEqual(units, [])
                self.gateway.wait_output(report)

    def test_sends_through_one_route_are_serialised(self):
        pages = []
        def send(letter):
            pages.append(self.post("+79021234567", letter * 150))
        def both():
            threads = [threading.Thread(target=send, args=(c,)) for c in "xy"]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        _, units = self.sent_during(both)
        self.assertEqual(len(pages), 2)
        decoded = [decode(u) for u in units]
        self.assertEqual(len(decoded), 4)
        # Both parts of one text before any part of the other.
        self.assertEqual(decoded[0]["UDH"]["ID8bit"], decoded[1]["UDH"]["ID8bit"])
        self.assertEqual(decoded[2]["UDH"]["ID8bit"], decoded[3]["UDH"]["ID8bit"])
        self.assertNotEqual(decoded[0]["UDH"]["ID8bit"], decoded[2]["UDH"]["ID8bit"])
        self.assertEqual(decoded[0]["Text"][0], decoded[1]["Text"][0])

    def test_sends_through_two_routes_run_side_by_side(self):
        before = [len(sim.submitted()) for sim in self.sims]
        threads = [threading.Thread(target=self.post, args=(n, "z" * 150)) for n in ("+79021234567", "+89021234567")]
        for t in threads:
            t.start()
        # Each text waits 800 ms after its first part: both are half-way at one moment.
        both_half_way = False
        while any(t.is_alive() for t in threads) and not both_half_way:
            both_half_way = all(len(s.submitted()) - b == 1 for s, b in zip(self.sims, before))
            time.sleep(0.01)
        for t in threads:
            t.join()
        self.assertTrue(both_half_way)
        self.assertEqual([len(s.submitted()) - b for s, b in zip(self.sims, before)], [2, 2])


class SendWithoutAddressSuffix(unittest.TestCase):
    """SendPageAddressSuffix off: the text goes out as typed, and the setup form shows it."""

    def test_text_goes_out_as_typed(self):
        home = Home()
        try:
            port, _ = home.use_free_ports()
            home.config_set("SendPageAddressSuffix", "False")
            home.config_set("GsmEn1", "True")
            home.config_set("GsmPhoneType1", 1)
            home.config_set("GsmPhonePrefix1", "7")
            home.config_set("GsmSmsc1", "+79168999100")
            sim = PhoneSim(home, port=1)
            gateway = Gateway(home)
            try:
                gateway.wait_output("COM1: connect to phone SIEMENS S45")
                with urllib.request.urlopen("http://127.0.0.1:%d/send.htm?p1=%%2B79021234567&p2=As+typed" % port,
                                            timeout=60) as reply:
                    self.assertIn("text: As typed<br>sms parts: 1", reply.read().decode("utf-8"))
                self.assertEqual([decode(u)["Text"] for u in sim.submitted()], ["As typed"])
                gateway.wait_output("to phone +79021234567 via SMSC +79168999100: As typed, sms parts 1")
                setup = http_body(http_exchange(port, b"GET /setup.htm?mode=1 HTTP/1.0\r\n" +
                                                basic_credentials("admin", "qom") + b"\r\n"))
                self.assertIn(b'name="p65" value="1" >', setup)
            finally:
                gateway.stop()
                sim.stop()
        finally:
            home.remove()


if __name__ == "__main__":
    unittest.main()
