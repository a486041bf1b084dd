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
            self.assertEqual(run_qarn(self.home.path, "config", "set", "--force", name, value)[0], 0)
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
        self.assertEqual(self.config("set", "--force", "--", "-dash", "v")[0], 0)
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
        for args in (("list",), ("get", "X"), ("set", "--force", "X", "1")):
            status, _, err = self.config(*args)
            self.assertEqual(status, 1, args)
            self.assertIn("Невозможно открыть файлы".encode(), err, "UTF-8 on standard error")

    def test_usage_errors(self):
        for args in (("config",), ("config", "frob"), ("config", "get"), ("config", "list", "-x"),
                     ("config", "set", "OnlyName"), ("config", "get", "--all", "X"), ("config", "list", "--man"),
                     ("config", "list", "--force")):
            status, _, err = run_qarn(self.home.path, *args)
            self.assertEqual(status, 2, args)
            self.assertIn(b"usage:", err)

    def test_parallel_writers_lose_no_record(self):
        procs = [subprocess.Popen([QARN, "--home", self.home.path, "config", "set", "--force", "Key%d" % i, "v%d" % i],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                 for i in range(12)]
        for p in procs:
            self.assertEqual(p.wait(60), 0, p.stderr.read())
            p.stderr.close()
        status, out, _ = self.config("list")
        self.assertEqual(status, 0)
        self.assertEqual(sorted(out.decode().splitlines()), sorted("Key%d=v%d" % (i, i) for i in range(12)))

    def test_list_all_shows_every_known_setting_with_its_value_or_default(self):
        self.config("set", "HttpPort", "8080")
        self.config("set", "GsmPin2", "1234")
        self.config("set", "ApiToken.shop", "ab")
        self.config("set", "--force", "Stray", "x")
        status, out, _ = self.config("list", "--all")
        self.assertEqual(status, 0)
        lines = out.decode().splitlines()
        names = [line.split("=", 1)[0] for line in lines]
        self.assertEqual(len(names), len(set(names)), "each once")
        for expected in ("HttpPort=8080  # port, default \"80\": ",
                         "SnppPort=444  # port, default \"444\": ",
                         "GsmEn3=F  # boolean, default \"F\": route 3: ",
                         "GsmPortStr2=COM2 baud=19200  # text, ",
                         "GsmPhoneType1=0  # choice 0|1, ",
                         "SendPageAuth=none  # choice none|admin, ",
                         "GsmPin2=(set)  # text, ",
                         "ApiToken.shop=ab  # text, ",
                         "Stray=x  # not a setting of this version"):
            self.assertTrue(any(line.startswith(expected) for line in lines), expected)
        self.assertNotIn(b"1234", out)
        empty = Home()
        try:
            status, fresh, _ = run_qarn(empty.path, "config", "list", "--all")
            self.assertEqual(status, 0)
            self.assertIn(b"HttpPort=80  # port", fresh)
            self.assertFalse(os.path.exists(empty.file("qarn.cfg")), "reading creates no file")
        finally:
            empty.remove()

    def test_set_checks_the_name_and_the_type(self):
        refused = (("HtpPort", "81", b"unknown setting HtpPort (closest: HttpPort)"),
                   ("gsmen4", "T", b"unknown setting gsmen4 (closest: GsmEn1)"),
                   ("ApiToken.", "x", b"unknown setting ApiToken."),
                   ("HttpPort", "0", b"HttpPort takes a port 1-65535"),
                   ("SnppPort", "65536", b"SnppPort takes a port 1-65535"),
                   ("LogSize", "12k", b"LogSize takes a decimal integer"),
                   ("LogSize", "4294967296", b"LogSize takes a decimal integer"),
                   ("SnppEn", "True", b"SnppEn takes T or F"),
                   ("GsmPhoneType2", "2", b"GsmPhoneType2 takes one of 0, 1"),
                   ("SendPageAuth", "Admin", b"SendPageAuth takes one of none, admin"))
        for name, value, message in refused:
            status, _, err = self.config("set", name, value)
            self.assertEqual(status, 1, name)
            self.assertIn(message, err, name)
        self.assertFalse(os.path.exists(self.cfg), "nothing written")
        for name, value in (("HttpPort", "65535"), ("SnppPort", "1"), ("LogSize", "-1"), ("SnppEn", "F"),
                            ("GsmEn3", "T"), ("GsmPhoneType3", "1"), ("SendPageAuth", "admin"),
                            ("ApiToken.x", "ab"), ("InstanceName", "")):
            self.assertEqual(self.config("set", name, value)[0], 0, name)
        self.assertEqual(self.config("set", "--force", "SnppEn", "True")[0], 0)
        self.assertEqual(self.config("get", "SnppEn")[1], b"True\n")


if __name__ == "__main__":
    unittest.main()
