"""debian/qarn.service: systemd-analyze verifies it (with ExecStart on the built gateway, as
the package installs it at /usr/bin/qarn) and rates its exposure."""

import os
import re
import subprocess
import tempfile
import unittest

from qarnlib import QARN

UNIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "debian", "qarn.service")
# "→ Overall exposure level for qarn.service: 2.0 OK"; 10 is a service with no hardening.
MAX_EXPOSURE = 3.0


class ServiceUnit(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="qarn-unit-")
        self.addCleanup(self.dir.cleanup)
        with open(UNIT) as f:
            text = f.read()
        self.assertIn("ExecStart=/usr/bin/qarn ", text)
        self.unit = os.path.join(self.dir.name, "qarn.service")
        with open(self.unit, "w") as f:
            f.write(text.replace("/usr/bin/qarn ", os.path.abspath(QARN) + " "))

    def analyze(self, *args):
        return subprocess.run(["systemd-analyze", *args, "--man=no", self.unit],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)

    def test_verify_finds_nothing(self):
        done = self.analyze("verify")
        self.assertEqual((done.returncode, done.stderr), (0, ""), done.stdout)

    def test_exposure_stays_low(self):
        done = self.analyze("security", "--offline=true")
        self.assertEqual(done.returncode, 0, done.stderr)
        score = re.search(r"Overall exposure level for qarn\.service: (\d+\.\d+)", done.stdout)
        self.assertIsNotNone(score, done.stdout)
        print("systemd-analyze security: exposure", score.group(1))
        self.assertLessEqual(float(score.group(1)), MAX_EXPOSURE, done.stdout)


if __name__ == "__main__":
    unittest.main()
