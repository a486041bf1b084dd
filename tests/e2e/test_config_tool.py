"""The settings tool: qarn config list/get/set on a home's qarn.cfg. QARN-SANITIZE"""

import os
import subprocess
import unittest

from qarnlib import QARN, Home, run_qarn

# "SnppPort" = "444" as the table file stores it.
SNPP_PORT_RECORD = b"\x01SnppPort\x03444\x03" + b" " * 41 + b"22197E07\x02"


class ConfigTool(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.cfg = self.home.file("qarn.cfg")

    def tearDown(self):
        self.home.remove()

    def config(self, *args):
        return run_qarn(self.home.path, "config", *args)

    def test_set_in_an_empty_home_writes_the_64_byte_record(self):
        self.assertEqual(self.config("set", "SnppPort", "444")[0], 0)
        with open(self.cfg, "rb") as f:
            self.assertEqual(f.read(), SNPP_PORT_RECORD)
        self.assertEqual(self.config("get", "SnppPort"), (0, b"444\n", b""))
        self.assertEqual(self.config("set", "SnppPort", "445")[0], 0)
        self.assertEqual(os.path.getsize(self.cfg), 64, "rewritten in place")

    def test_list_get_and_missing_names(self):
        self.assertEqual(self.config("list"), (0, b"", b""))
        self.assertFalse(os.path.exists(self.cfg), "reading creates no file")
        for name, value in (("HttpPort", b"8080"), ("Text", b"line1\r\nline2"), ("Name", b"\xc0\xc1")):
            self.assertEqual(run_qarn(self.home.path, "config", "set", name, value)[0], 0)
        status, out, _ = self.config("list")
        self.assertEqual(status, 0)
        self.assertEqual(out, b"HttpPort=8080\nText=line1\\r\\nline2\nName=\xc0\xc1\n")
        self.assertEqual(self.config("get", "Name")[1], b"\xc0\xc1\n", "raw bytes")
        status, out, err = self.config("get", "httpport")
        self.assertEqual((status, out), (1, b""), "names are case-sensitive")
        self.assertIn(b"httpport is not stored", err)

    def test_home_after_the_subcommand(self):
        done = subprocess.run([QARN, "config", "--home", self.home.path, "set", "LogSize", "-1"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.config("get", "LogSize")[1], b"-1\n")

    def test_double_dash_before_a_name_starting_with_a_dash(self):
        self.assertEqual(self.config("set", "-dash", "v")[0], 2, "an unknown option")
        self.assertEqual(self.config("set", "--", "-dash", "v")[0], 0)
        self.assertEqual(self.config("get", "--", "-dash"), (0, b"v\n", b""))
        self.assertEqual(self.config("list")[1], b"-dash=v\n")

    def test_refused_value_leaves_the_file_unchanged(self):
        self.config("set", "admUser", "root")
        with open(self.cfg, "rb") as f:
            before = f.read()
        status, _, err = run_qarn(self.home.path, "config", "set", "admUser", b"a\x01b")
        self.assertEqual(status, 1)
        self.assertIn(b"0x00 to 0x03", err)
        with open(self.cfg, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(self.config("get", "admUser")[1], b"root\n")

    def test_unreadable_file_is_a_clear_error(self):
        os.mkdir(self.cfg)
        for args in (("list",), ("get", "X"), ("set", "X", "1")):
            status, _, err = self.config(*args)
            self.assertEqual(status, 1, args)
            self.assertIn("Невозможно открыть файлы".encode(), err, "UTF-8 on standard error")

    def test_usage_errors(self):
        for args in (("config",), ("config", "frob"), ("config", "get"), ("config", "list", "-x"),
                     ("config", "set", "OnlyName")):
            status, _, err = run_qarn(self.home.path, *args)
            self.assertEqual(status, 2, args)
            self.assertIn(b"usage:", err)

    def test_parallel_writers_lose_no_record(self):
        procs = [subprocess.Popen([QARN, "--home", self.home.path, "config", "set", "Key%d" % i, "v%d" % i],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                 for i in range(12)]
        for p in procs:
            self.assertEqual(p.wait(60), 0, p.stderr.read())
            p.stderr.close()
        status, out, _ = self.config("list")
        self.assertEqual(status, 0)
        self.assertEqual(sorted(out.decode().splitlines()), sorted("Key%d=v%d" % (i, i) for i in range(12)))


if __name__ == "__main__":
    unittest.main()
