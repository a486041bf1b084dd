"""Headless lines for the journal: when JOURNAL_STREAM names standard output (or standard
error), each line starts with its priority, "<3>" errors, "<4>" warnings, "<6>" the rest;
otherwise the lines are as before."""

import os
import re
import unittest

from qarnlib import Gateway, Home, http_exchange, wait_for

STAMP = r"\d\d:\d\d:\d\d "


def stream_of(path):
    """JOURNAL_STREAM's "DEVICE:INODE" for the file at PATH, made empty first."""
    open(path, "wb").close()
    info = os.stat(path)
    return "%d:%d" % (info.st_dev, info.st_ino)


class JournalLines(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)

    def run_gateway(self, stream):
        """Starts a gateway with route 1 on a port that does not exist, asks for a missing file, stops it;
        returns its standard output."""
        http, _ = self.home.use_free_ports()
        self.home.config_set("GsmEn1", "T")
        self.home.config_set("GsmPortStr1", "COM0 baud=19200")  # no such port
        env = {"JOURNAL_STREAM": stream(self.home.file("stdout.txt"))} if stream else {}
        gateway = Gateway(self.home, env=env)
        self.addCleanup(gateway.stop)
        gateway.wait_output("Start HTTP interface on port %d" % http)
        http_exchange(http, b"GET /missing.htm HTTP/1.0\r\n\r\n")
        gateway.wait_output("file missing.htm not found")
        wait_for(lambda: "Can not start GSM interface" in gateway.output(), 15, what="the route's failure")
        self.assertEqual(gateway.stop(), 0)
        return gateway.output()

    def test_each_line_carries_its_priority(self):
        lines = self.run_gateway(stream_of).splitlines()
        expected = (("<6>", "Start HTTP interface on port"),
                    ("<4>", "file missing.htm not found"),
                    ("<3>", "Can not start GSM interface on serial port COM0"))
        for prefix, text in expected:
            line = next(line for line in lines if text in line)
            self.assertRegex(line, "^" + re.escape(prefix) + STAMP, text)
        self.assertTrue(all(re.match(r"<[346]>" + STAMP, line) for line in lines), lines)

    def test_no_prefix_without_the_journal_or_for_another_file(self):
        for name, stream in (("unset", None), ("another file", lambda _: stream_of(self.home.file("other")))):
            with self.subTest(name):
                lines = self.run_gateway(stream).splitlines()
                self.assertTrue(lines)
                self.assertTrue(all(re.match(STAMP, line) for line in lines), lines)

    def test_program_failed_is_an_error_on_standard_error(self):
        os.mkdir(self.home.file("qarn.cfg"))
        gateway = Gateway(self.home, env={"JOURNAL_STREAM": stream_of(self.home.file("stderr.txt"))})
        self.assertEqual(gateway.proc.wait(30), 1)
        gateway.stop()
        self.assertEqual(gateway.errors(), "<3>Program failed\n<3>Невозможно открыть файлы\n")


if __name__ == "__main__":
    unittest.main()
