"""The connection time-outs the gateway sets at start-up, at their full length: a peer that
sends nothing is dropped after the 60 s receive time-out, and a reply that a peer stops
reading is abandoned after the 10 s send time-out."""

import os
import socket
import threading
import time
import unittest

from qarnlib import Home, start_web_gateway

LARGE = 64 << 20  # far beyond what the socket buffers of both sides hold


class ConnectionTimeouts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.home.config_set("HttpRequestTime", 120)  # past the receive time-out measured here
        os.mkdir(cls.home.file("Data"))
        with open(cls.home.file("Data", "large.zip"), "wb") as f:
            f.truncate(LARGE)
        cls.gateway, cls.port = start_web_gateway(cls.home)

    @classmethod
    def tearDownClass(cls):
        cls.gateway.stop()
        cls.home.remove()

    def test_a_silent_peer_is_dropped_after_sixty_seconds(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=90) as s:
            started = time.monotonic()
            self.assertEqual(s.recv(10), b"", "closed without a byte")
            waited = time.monotonic() - started
        self.assertGreaterEqual(waited, 59.5)
        self.assertLess(waited, 75)

    def read_after(self, pause, results):
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as s:
            s.sendall(b"GET /large.zip HTTP/1.0\r\n\r\n")
            time.sleep(pause)
            received = 0
            while True:
                chunk = s.recv(1 << 20)
                if not chunk:
                    break
                received += len(chunk)
            results[pause] = received

    def test_a_stalled_reply_is_abandoned_after_ten_seconds(self):
        results = {}
        readers = [threading.Thread(target=self.read_after, args=(pause, results)) for pause in (7, 12)]
        for reader in readers:
            reader.start()
        for reader in readers:
            reader.join(60)
        head = len(b"HTTP/1.0 200 OK\r\n")  # the rest of the head is shorter than any shortfall
        self.assertGreater(results[7], LARGE, "a peer that reads again within 10 s gets the whole file")
        self.assertLess(results[12], LARGE - head, "after 10 s without progress the transfer is given up")


if __name__ == "__main__":
    unittest.main()
