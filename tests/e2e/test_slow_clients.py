"""Clients that trickle bytes cannot hold the servers: the HTTP request line and headers, and
each SNPP line, must arrive within HttpRequestTime and SnppLineTime. 150 slow clients against
each server (more than its 100 connections) while a legitimate client is served every time."""

import socket
import threading
import time
import unittest

from qarnlib import Home, start_both_servers

SLOW_CLIENTS = 150
LEGITIMATE = 10


def trickle(sockets, stop, pause=1.0):
    """Sends one byte on every socket each PAUSE seconds until STOP; a socket the server
    closed is dropped."""
    while sockets and not stop.is_set():
        for s in list(sockets):
            try:
                s.send(b"G")
            except OSError:
                sockets.remove(s)
                s.close()
        stop.wait(pause)
    for s in sockets:
        s.close()


def open_slow_clients(port, count):
    clients = []
    for _ in range(count):
        try:
            clients.append(socket.create_connection(("127.0.0.1", port), timeout=5))
        except OSError:
            pass
    return clients


def http_served(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
            s.sendall(b"GET /index.htm HTTP/1.0\r\n\r\n")
            return s.recv(12).startswith(b"HTTP/1.0 200")
    except OSError:
        return False


def snpp_served(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
            greeted = s.recv(4) == b"220 "
            s.sendall(b"QUIT\r\n")
            return greeted
    except OSError:
        return False


def served_within(attempt, port, limit):
    """True when ATTEMPT succeeds within LIMIT seconds, trying again after a refusal."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if attempt(port):
            return True
        time.sleep(0.1)
    return False


class Gated(unittest.TestCase):
    def start(self, **settings):
        self.home = Home()
        self.gateway, self.http, self.snpp = start_both_servers(self.home, **settings)

    def tearDown(self):
        self.gateway.stop()
        self.home.remove()


class SlowClients(Gated):
    def setUp(self):
        self.start(HttpRequestTime=2, SnppLineTime=2)

    def test_legitimate_clients_are_served_past_150_slow_ones(self):
        for attempt, port in ((http_served, self.http), (snpp_served, self.snpp)):
            with self.subTest(port=port):
                stop = threading.Event()
                slow = open_slow_clients(port, SLOW_CLIENTS)
                dribbler = threading.Thread(target=trickle, args=(slow, stop))
                dribbler.start()
                try:
                    served = sum(served_within(attempt, port, 12) for _ in range(LEGITIMATE))
                finally:
                    stop.set()
                    dribbler.join()
                print("served %d of %d past %d slow clients" % (served, LEGITIMATE, SLOW_CLIENTS))
                self.assertEqual(served, LEGITIMATE)


class DefaultTimes(Gated):
    def setUp(self):
        self.start()

    def closed_after(self, port, results):
        with socket.create_connection(("127.0.0.1", port), timeout=40) as s:
            started = time.monotonic()
            s.settimeout(1)
            while time.monotonic() - started < 40:
                try:
                    s.send(b"x")
                    while s.recv(1024):
                        pass
                    break
                except socket.timeout:
                    continue
                except OSError:
                    break
            results[port] = time.monotonic() - started

    def test_a_trickling_client_is_closed_after_ten_seconds(self):
        results = {}
        probes = [threading.Thread(target=self.closed_after, args=(port, results))
                  for port in (self.http, self.snpp)]
        for probe in probes:
            probe.start()
        for probe in probes:
            probe.join(60)
        for port in (self.http, self.snpp):
            self.assertGreaterEqual(results[port], 9.5)
            self.assertLess(results[port], 20)


if __name__ == "__main__":
    unittest.main()
