"""A page sent with Debian's Net::SNPP client or a raw session goes out through the route
that covers its number: the simulated phone of route 1 receives it, decoded by python3-gammu,
and the gateway reports it as it reports a web send."""

import os
import socket
import subprocess
import unittest

import gammu

from qarnlib import Gateway, Home, PhoneSim

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "snpp", "snpp_client.pl")
SENT_LINE = "Send SMS message from phone on serial port COM1 to phone +79021234567 via SMSC +79168999100: "


class RouteFixture:
    """A gateway whose route 1 is a simulated AT phone covering 7902; SETTINGS come first."""

    SETTINGS = {}

    def setUp(self):
        self.home = Home()
        _, self.snpp_port = self.home.use_free_ports()
        for name, value in self.SETTINGS.items():
            self.home.config_set(name, value)
        self.home.config_set("GsmEn1", "True")
        self.home.config_set("GsmPhoneType1", 1)
        self.home.config_set("GsmPhonePrefix1", "7902")
        self.home.config_set("GsmSmsc1", "+79168999100")
        self.sim = PhoneSim(self.home, port=1)
        self.gateway = Gateway(self.home)
        self.gateway.wait_output("COM1: connect to phone SIEMENS S45")

    def tearDown(self):
        self.gateway.stop()
        self.sim.stop()
        self.home.remove()


class SnppThroughARoute(RouteFixture, unittest.TestCase):
    def net_snpp(self, message, *data_lines):
        """Net::SNPP: message with MESS, then the data lines (bytes) with DATA."""
        return subprocess.run(["perl", CLIENT, str(self.snpp_port), "admin", "qom", "+79021234567",
                               message, *data_lines],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120).stdout.decode()

    def submitted_texts(self):
        return [gammu.DecodePDU(bytes.fromhex(u), SMSC=True)["Text"] for u in self.sim.submitted()]

    def test_a_page_reaches_the_phone_of_its_route(self):
        out = self.net_snpp("Paged", "line one", "line two")
        self.assertIn("send ok 250 Message Sent Successfully", out)
        texts = [gammu.DecodePDU(bytes.fromhex(u), SMSC=True) for u in self.sim.submitted()]
        self.assertEqual(texts[0]["Number"], "+79021234567")
        self.assertEqual(texts[0]["Text"], "Paged")
        self.assertEqual(len(texts), 2)
        self.assertIn("line one", texts[1]["Text"])
        self.assertIn("line two", texts[1]["Text"])
        self.gateway.wait_output(SENT_LINE + "Paged  snpp:127.0.0.1, sms parts 1")

    def test_utf8_with_multibyte_sequences_is_read_as_utf8_and_anything_else_as_1251(self):
        utf8 = "Привет \U0001F600".encode()
        cp1251 = "Привет".encode("cp1251")
        out = self.net_snpp(utf8, cp1251)
        self.assertEqual(out.count("send ok 250 Message Sent Successfully"), 2, out)
        # A raw session: UTF-8 spoilt by a stray byte is read as 1251, byte for byte.
        spoilt = "Да".encode() + b"\xff"
        with socket.create_connection(("127.0.0.1", self.snpp_port), timeout=10) as sock:
            replies = sock.makefile("rb")
            replies.readline()
            for line in [b"LOGI admin qom", b"PAGE +79021234567", b"MESS " + spoilt, b"SEND", b"QUIT"]:
                sock.sendall(line + b"\r\n")
                if line != b"QUIT":
                    reply = replies.readline()
            self.assertEqual(reply, b"250 Message Sent Successfully\r\n")
        self.assertEqual(self.submitted_texts(), ["Привет \U0001F600", "Привет", spoilt.decode("cp1251")])
        for text in ["Привет ??", "Привет", spoilt.decode("cp1251")]:
            self.gateway.wait_output(SENT_LINE + text + "  snpp:127.0.0.1, sms parts 1")


class SnppTextOverTheLargestMessage(RouteFixture, unittest.TestCase):
    """A page whose text would need more than 255 parts (reachable only with SnppMaxMessage
    raised) is refused as a DATA over the cap is, and nothing reaches the phone."""

    SETTINGS = {"SnppMaxMessage": 60000}

    def send_data(self, lines):
        with socket.create_connection(("127.0.0.1", self.snpp_port), timeout=30) as sock:
            replies = sock.makefile("rb")
            replies.readline()
            for command in [b"LOGI admin qom", b"PAGE +79021234567", b"DATA"]:
                sock.sendall(command + b"\r\n")
                replies.readline()
            sock.sendall(b"".join(line + b"\r\n" for line in lines) + b".\r\n")
            replies.readline()
            sock.sendall(b"SEND\r\n")
            return replies.readline()

    def test_more_than_255_parts_is_refused_and_nothing_is_sent(self):
        # 13 lines of 2900 characters and their line breaks: about 37,700 7-bit characters,
        # 270 parts of 140.
        self.assertEqual(self.send_data([b"a" * 2900] * 13), b"554 Message Failed (Traffic overrun)\r\n")
        self.assertEqual(self.sim.submitted(), [])


if __name__ == "__main__":
    unittest.main()
