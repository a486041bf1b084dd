"""The service manager's notifications (NOTIFY_SOCKET, a datagram socket bound here): READY=1
after start-up, STATUS= with the routes, WATCHDOG=1 each second when WATCHDOG_USEC asks for it,
RELOADING=1 and READY=1 again around a restart in place."""

import os
import signal
import socket
import tempfile
import time
import unittest

from qarnlib import Gateway, Home, PhoneSim, wait_for


class NotifySocket:
    """A bound datagram socket collecting (arrival time, text) of every message."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="qarn-notify-")
        self.path = os.path.join(self.dir, "notify")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(self.path)
        self.sock.settimeout(0.1)
        self.messages = []

    def drain(self):
        while True:
            try:
                data = self.sock.recv(4096)
            except socket.timeout:
                return
            self.messages.append((time.monotonic(), data.decode()))

    def texts(self):
        self.drain()
        return [text for _, text in self.messages]

    def wait(self, text, count=1, timeout=30.0):
        wait_for(lambda: self.texts().count(text) >= count, timeout, what="%d x %r" % (count, text))

    def close(self):
        self.sock.close()
        os.unlink(self.path)
        os.rmdir(self.dir)


class ServiceNotify(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)
        self.home.use_free_ports()
        self.notify = NotifySocket()
        self.addCleanup(self.notify.close)

    def start(self, **env):
        gateway = Gateway(self.home, env=dict(NOTIFY_SOCKET=self.notify.path, **env))
        self.addCleanup(gateway.stop)
        return gateway

    def test_ready_status_watchdog_and_restart_in_place(self):
        sim = PhoneSim(self.home, port=1)
        self.addCleanup(sim.stop)
        for name, value in (("GsmEn1", "T"), ("GsmPhoneType1", "1"), ("GsmPhonePrefix1", "7")):
            self.home.config_set(name, value)
        gateway = self.start(WATCHDOG_USEC="3000000")
        self.notify.wait("READY=1")
        self.assertIn("Start SNPP interface", gateway.output(), "ready once start-up has finished")
        self.notify.wait("STATUS=routes: 1 COM1 connected, 2 off, 3 off")
        self.notify.wait("WATCHDOG=1", count=4)
        beats = [at for at, text in self.notify.messages if text == "WATCHDOG=1"]
        self.assertTrue(all(b - a > 0.5 for a, b in zip(beats, beats[1:])), "one a second, not a burst")

        gateway.proc.send_signal(signal.SIGHUP)
        self.notify.wait("READY=1", count=2)
        texts = self.notify.texts()
        reloading = texts.index("RELOADING=1")
        self.assertLess(texts.index("READY=1"), reloading)
        self.assertIn("READY=1", texts[reloading + 1:])
        self.assertEqual(gateway.output().count("Load configuration from"), 2, "ready again after the new image")
        watchdogs = texts.count("WATCHDOG=1")
        self.notify.wait("WATCHDOG=1", count=watchdogs + 1, timeout=10)
        self.assertIsNone(gateway.proc.poll())

    def test_no_watchdog_unless_asked(self):
        self.start()
        self.notify.wait("READY=1")
        self.notify.wait("STATUS=routes: 1 off, 2 off, 3 off")
        time.sleep(2.5)
        self.assertNotIn("WATCHDOG=1", self.notify.texts())


if __name__ == "__main__":
    unittest.main()
