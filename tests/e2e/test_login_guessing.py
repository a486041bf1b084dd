"""Password guessing is slowed per peer address and every refusal is logged as an error: an
address that keeps guessing, over SNPP LOGI or the setup page's Basic credentials, falls below
one guess a second, while another address logs in at once."""

import socket
import threading
import time
import unittest

from qarnlib import Home, basic_credentials, start_both_servers

GUESSING = 8.0  # seconds each guesser keeps trying


def snpp_connect(port, source):
    sock = socket.create_connection(("127.0.0.1", port), timeout=40, source_address=(source, 0))
    sock.recv(256)
    return sock


def snpp_login(sock, login):
    sock.sendall(b"LOGI " + login + b"\r\n")
    return sock.recv(256)


def http_guess(port, source, user, password):
    with socket.create_connection(("127.0.0.1", port), timeout=40, source_address=(source, 0)) as sock:
        sock.sendall(b"GET /setup.htm?mode=1 HTTP/1.0\r\n" + basic_credentials(user, password) + b"\r\n")
        return sock.recv(64)


def keep_guessing(guess, counts, key):
    """Calls GUESS until GUESSING seconds have passed; counts the guesses answered."""
    until = time.monotonic() + GUESSING
    counts[key] = 0
    while time.monotonic() < until:
        guess()
        counts[key] += 1


class LoginGuessing(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.gateway, self.http, self.snpp = start_both_servers(self.home)

    def tearDown(self):
        self.gateway.stop()
        self.home.remove()

    def test_guessing_is_slowed_per_address_and_logged(self):
        refused_here = []

        def snpp_wrong():
            # The server closes after the third refusal on a connection.
            if not refused_here:
                refused_here.append(snpp_connect(self.snpp, "127.0.0.1"))
            snpp_login(refused_here[0], b"admin wrong")
            if len(refused_here) == 3:
                self.assertEqual(refused_here[0].recv(16), b"", "closed after three refusals")
                refused_here[0].close()
                refused_here.clear()
            else:
                refused_here.append(None)

        counts = {}
        guessers = [threading.Thread(target=keep_guessing, args=(snpp_wrong, counts, "snpp")),
                    threading.Thread(target=keep_guessing, args=(
                        lambda: http_guess(self.http, "127.0.0.3", "admin", "wrong"), counts, "http"))]
        for guesser in guessers:
            guesser.start()
        time.sleep(GUESSING / 2)
        started = time.monotonic()
        with snpp_connect(self.snpp, "127.0.0.2") as sock:
            snpp_reply = snpp_login(sock, b"admin qom")
        http_reply = http_guess(self.http, "127.0.0.4", "admin", "qom")
        legitimate = time.monotonic() - started
        for guesser in guessers:
            guesser.join(60)
        if refused_here:
            refused_here[0].close()
        print("guesses in %.0f s: SNPP %d, HTTP %d; another address logged in on both after %.2f s"
              % (GUESSING, counts["snpp"], counts["http"], legitimate))
        self.assertEqual(snpp_reply, b"250 Login Accepted\r\n")
        self.assertTrue(http_reply.startswith(b"HTTP/1.0 200 OK"))
        self.assertLess(legitimate, 3)
        # Five free guesses, then waits of 1, 2 and 4 s: well below one a second past them.
        for kind in ("snpp", "http"):
            self.assertLessEqual(counts[kind], 5 + GUESSING / 2, kind)
        output = self.gateway.output()
        self.assertIn("127.0.0.1 - SNPP login refused", output)
        self.assertIn("127.0.0.3 - setup.htm login refused", output)
        self.assertNotIn("127.0.0.3 - setup.htm  OK", output)


if __name__ == "__main__":
    unittest.main()
