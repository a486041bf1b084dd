"""The command line: version, help and usage errors. QARN-SANITIZE"""

import re
import unittest

from qarnlib import Home, run_qarn


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.home = Home()

    def tearDown(self):
        self.home.remove()

    def test_version_is_four_numbers(self):
        status, out, _ = run_qarn(self.home.path, "--version")
        self.assertEqual(status, 0)
        self.assertRegex(out.decode(), r"^\d+\.\d+\.\d+\.\d+\n$")

    def test_help_shows_usage(self):
        status, out, _ = run_qarn(self.home.path, "--help")
        self.assertEqual(status, 0)
        self.assertIn(b"Usage: qarn", out)


if __name__ == "__main__":
    unittest.main()
