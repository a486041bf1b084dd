"""The free-space check on a small tmpfs that is the gateway's current directory, mounted in
a private mount namespace (unshare -m) so nothing leaks to the machine."""

import os
import signal
import subprocess
import tempfile
import unittest

from qarnlib import QARN, Home, free_port, wait_for

MiB = 1048576


def run_in_tmpfs(mount_point, size, home):
    """Starts qarn with a tmpfs of SIZE as its current directory; the process is qarn itself."""
    script = 'mount -t tmpfs -o size="$1" qarn-test "$2" && cd "$2" && exec "$3" --home "$4" --headless'
    return subprocess.Popen(["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh",
                             size, mount_point, QARN, home.path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)


def namespace_refusal():
    """Why a private tmpfs cannot be made here, or None."""
    probe = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                            'd=$(mktemp -d) && mount -t tmpfs -o size=1M qarn-probe "$d"; s=$?; rmdir "$d"; exit $s'],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return None if probe.returncode == 0 else probe.stderr.decode(errors="replace").strip() or "unshare failed"


class FreeDiskSpace(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = namespace_refusal()
        if reason:
            raise unittest.SkipTest("no private tmpfs mount allowed here: " + reason)

    def setUp(self):
        self.home = Home()
        # The passing start goes on to the listeners: ports of its own, never 80 or 444.
        self.home.config_set("HttpPort", free_port())
        self.home.config_set("SnppPort", free_port())
        self.mount_point = tempfile.mkdtemp(prefix="qarn-tmpfs-")

    def tearDown(self):
        os.rmdir(self.mount_point)
        self.home.remove()

    def test_less_than_ten_mebibytes_fails_and_exactly_ten_passes(self):
        rows = [
            # name, tmpfs size (4096-byte pages, all of them free), starts
            ("one page short of 10 MiB", "%dk" % (10 * 1024 - 4), False),
            ("exactly 10 MiB", "%dk" % (10 * 1024), True),
        ]
        for name, size, starts in rows:
            with self.subTest(name):
                proc = run_in_tmpfs(self.mount_point, size, self.home)
                if starts:
                    wait_for(lambda: proc.poll() is not None or os.path.exists(self.home.file("Log", "qarn.1.htm")),
                             15, what="the start")
                    self.assertIsNone(proc.poll(), "ended early")
                    proc.send_signal(signal.SIGTERM)
                    stdout, stderr = proc.communicate(10)
                    self.assertEqual(proc.returncode, 0, stderr)
                    self.assertIn(b"Create log file", stdout)
                else:
                    stdout, stderr = proc.communicate(timeout=15)
                    self.assertEqual(proc.returncode, 1)
                    self.assertEqual(stderr, b"Program failed\nNot enough free disk space\n")
                    self.assertIn(b"Program failed: Not enough free disk space", stdout)
                    self.assertNotIn(b"Create log file", stdout, "the event log comes after the check")


if __name__ == "__main__":
    unittest.main()
