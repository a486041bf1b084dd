"""The restart: "/restart" waits 5 s before anything else, and SIGHUP replaces the running
gateway in place (same process id) so that settings written meanwhile take effect."""

import os
import signal
import time
import unittest

from qarnlib import Gateway, Home


class Restart(unittest.TestCase):
    def setUp(self):
        self.home = Home()

    def tearDown(self):
        self.home.remove()

    def start(self, home, *args):
        gateway = Gateway(home, args)
        self.addCleanup(gateway.stop)
        return gateway

    def test_restart_argument_waits_five_seconds_before_anything(self):
        started = time.monotonic()
        gateway = self.start(self.home, "/restart")
        time.sleep(4.5)
        self.assertFalse(os.path.exists(self.home.file("qarn.cfg")), "nothing happens during the wait")
        self.assertEqual(gateway.output(), "")
        gateway.wait_output("Create log file")
        self.assertGreaterEqual(time.monotonic() - started, 5.0)

    def test_a_home_named_restart_is_no_restart(self):
        parent = Home()
        self.addCleanup(parent.remove)
        os.mkdir(parent.file("restart"))
        home = Home(parent.file("restart"))
        started = time.monotonic()
        gateway = self.start(home)
        gateway.wait_output("Create log file")
        self.assertLess(time.monotonic() - started, 4.5, "the word inside a path does not count")

    def test_sighup_restarts_in_place_with_the_settings_written_meanwhile(self):
        gateway = self.start(self.home)
        gateway.wait_output("Create log file " + self.home.path + "Log/qarn.1.htm")
        self.home.config_set("LogPath", self.home.path + "Log2")
        hangup = time.monotonic()
        gateway.proc.send_signal(signal.SIGHUP)
        new_log = "Create log file " + self.home.path + "Log2/qarn.1.htm"
        gateway.wait_output(new_log, timeout=20)
        self.assertGreaterEqual(time.monotonic() - hangup, 5.5, "500 ms, then the new image waits 5 s")
        self.assertIsNone(gateway.proc.poll(), "the same process runs on")
        with open("/proc/%d/cmdline" % gateway.proc.pid, "rb") as f:
            argv = f.read().split(b"\0")[:-1]
        self.assertEqual(argv[1:], [b"--home", self.home.path.encode(), b"--headless", b"/restart"])
        self.assertEqual(gateway.output().count("Load configuration from"), 2)
        self.assertEqual(gateway.errors(), "")
        self.assertEqual(gateway.stop(), 0)


if __name__ == "__main__":
    unittest.main()
