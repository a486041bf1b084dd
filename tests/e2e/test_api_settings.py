"""The two settings for a gateway exposed beyond its host: SendPageAuth admin puts the send
page's sending behind the administrator's Basic credentials (none, the default, keeps it
open), and HttpBindAddress listens on one address only (by default on every one)."""

import socket
import unittest

from apilib import NUMBER, ApiGateway
from qarnlib import basic_credentials, http_exchange, run_qarn, wait_for

SEND = b"GET /send.htm?mode=2&p1=%2B79021234567&p2=guarded HTTP/1.0\r\n"


def answers(address, port):
    try:
        with socket.create_connection((address, port), timeout=5):
            return True
    except OSError:
        return False


class SendPageBehindTheAdministrator(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.g = ApiGateway(cls.addClassCleanup, SendPageAuth="admin")

    def test_sending_needs_the_credentials_and_the_form_does_not(self):
        refused = http_exchange(self.g.port, SEND + b"\r\n")
        self.assertTrue(refused.startswith(b"HTTP/1.0 401 Authorization Required\r\n"), refused[:80])
        self.assertIn(b'WWW-Authenticate: Basic realm=""', refused)
        wrong = http_exchange(self.g.port, SEND + basic_credentials("admin", "guess") + b"\r\n")
        self.assertTrue(wrong.startswith(b"HTTP/1.0 401 "), wrong[:80])
        self.g.gateway.wait_output("127.0.0.1 - send.htm login refused")
        self.assertEqual(self.g.sim.submitted(), [], "nothing sent without the credentials")
        sent = http_exchange(self.g.port, SEND + basic_credentials("admin", "qom") + b"\r\n")
        self.assertIn(b"phone: " + NUMBER.encode(), sent)
        wait_for(lambda: len(self.g.sim.submitted()) == 1, 30, what="the unit")
        form = http_exchange(self.g.port, b"GET /send.htm HTTP/1.0\r\n\r\n")
        self.assertTrue(form.startswith(b"HTTP/1.0 200 OK\r\n"), form[:80])

    def test_every_address_is_served_by_default(self):
        self.assertTrue(answers("127.0.0.2", self.g.port))


class OneAddressOnly(unittest.TestCase):
    def test_the_listener_binds_the_address_it_is_given(self):
        g = ApiGateway(self.addCleanup, HttpBindAddress="127.0.0.1")
        self.assertTrue(answers("127.0.0.1", g.port))
        self.assertFalse(answers("127.0.0.2", g.port))
        self.assertEqual(g.api.get("/healthz", token=None).status, 200)

    def test_an_address_that_is_none_stops_start_up(self):
        g = ApiGateway(self.addCleanup)
        g.gateway.stop()
        g.home.config_set("HttpBindAddress", "localhost")
        status, _, err = run_qarn(g.home.path, "--headless")
        self.assertEqual(status, 1)
        self.assertIn("cannot start HTTP interface on port %d" % g.port, err.decode())


if __name__ == "__main__":
    unittest.main()
