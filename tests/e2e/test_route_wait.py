"""A silent phone cannot take the web interface with it: senders wait for a busy route at most
RouteWaitTime and then get "Can not connect to phone", so their connections are freed and the
state page stays served."""

import socket
import threading
import time
import unittest

from qarnlib import Gateway, Home, PhoneSim

SENDERS = 120
WAIT = 3
BOUND = 40  # seconds: the wait, one silent send that holds the route, retries when refused


def answered(port, request, deadline):
    """The reply to REQUEST, trying again while the server refuses the connection; None when
    nothing came before DEADLINE."""
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=BOUND) as s:
                s.sendall(request)
                reply = b""
                while chunk := s.recv(65536):
                    reply += chunk
                if reply:
                    return reply
        except OSError:
            pass
        time.sleep(0.1)
    return None


class SilentPhone(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.port, _ = self.home.use_free_ports()
        self.home.config_set("GsmEn1", "True")
        self.home.config_set("GsmPhoneType1", 1)
        self.home.config_set("GsmPhonePrefix1", "7")
        self.home.config_set("RouteWaitTime", WAIT)
        self.sim = PhoneSim(self.home, port=1, silent=True)
        self.gateway = Gateway(self.home)
        self.gateway.wait_output("Start HTTP interface on port %d" % self.port, timeout=60)

    def tearDown(self):
        self.gateway.stop()
        self.sim.stop()
        self.home.remove()

    def test_senders_are_answered_and_the_state_page_served(self):
        started = time.monotonic()
        deadline = started + BOUND
        replies = [None] * SENDERS

        def send(i):
            replies[i] = answered(self.port, b"GET /send.htm?mode=2&p1=79021234567&p2=hi HTTP/1.0\r\n\r\n",
                                  deadline)

        senders = [threading.Thread(target=send, args=(i,)) for i in range(SENDERS)]
        for sender in senders:
            sender.start()
        time.sleep(1)  # the senders fill the connections
        state = answered(self.port, b"GET /state.htm?mode=1 HTTP/1.0\r\n\r\n", deadline)
        state_after = time.monotonic() - started
        for sender in senders:
            sender.join(BOUND + 10)
        print("state page after %.1f s, all %d senders answered after %.1f s"
              % (state_after, SENDERS, time.monotonic() - started))
        self.assertIsNotNone(state)
        self.assertTrue(state.startswith(b"HTTP/1.0 200"))
        self.assertEqual(sum(reply is not None for reply in replies), SENDERS, "answered within the bound")
        refused = sum(b"Can not connect to phone" in reply for reply in replies)
        self.assertGreaterEqual(refused, SENDERS - 5, "those that waited in vain were told so")


if __name__ == "__main__":
    unittest.main()
