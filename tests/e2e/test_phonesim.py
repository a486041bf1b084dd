"""qarn-phonesim in Siemens mode, driven over its pseudo-terminal the way a gateway would,
with python3-gammu as an independent check of the units it lists and records."""

import os
import re
import subprocess
import time
import tty
import unittest

import gammu

from qarnlib import PHONESIM, PhoneSim, wait_for
from simcase import SimulatorCase

HOW_ARE_YOU = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07"


class Line:
    """The gateway's end: the device behind the simulator's link, raw."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)

    def send(self, data):
        os.write(self.fd, data)

    def until(self, end, timeout=5.0):
        data = b""
        deadline = time.monotonic() + timeout
        os.set_blocking(self.fd, False)
        while not data.endswith(end) and time.monotonic() < deadline:
            try:
                data += os.read(self.fd, 4096)
            except BlockingIOError:
                time.sleep(0.005)
        return data

    def close(self):
        os.close(self.fd)


class PhoneSimTest(SimulatorCase):
    line_class = Line

    def test_help_and_usage_errors(self):
        done = subprocess.run([PHONESIM, "--help"], capture_output=True, timeout=10)
        self.assertEqual(done.returncode, 0)
        for option in (b"--link", b"--mode", b"--inbox", b"--outbox", b"--baud", b"--slow",
                       b"--silent", b"--no-prompt", b"--submit-error", b"--cms-error",
                       b"--answer", b"--ignore", b"--reports", b"--report-delay", b"--cds"):
            self.assertIn(option, done.stdout)
        for args in (["--link", self.home.file("x"), "--bogus"], ["--slow", "1"],
                     ["--link", self.home.file("x"), "--mode", "pager"],
                     ["--link", self.home.file("x"), "--baud", "fast"],
                     ["--link", self.home.file("x"), "--reports", "failed:300"],
                     ["--link", self.home.file("x"), "--reports", "late"]):
            done = subprocess.run([PHONESIM, *args], capture_output=True, timeout=10)
            self.assertEqual(done.returncode, 2, args)
            self.assertIn(b"Usage", done.stderr, args)

    def test_echo_identity_and_state(self):
        sim, line = self.start()
        line.send(b"AT+CGMI\r")
        self.assertEqual(line.until(b"OK\r\n"), b"AT+CGMI\r\r\nSIEMENS\r\n\r\nOK\r\n")
        line.send(b"ATE0\r")
        self.assertEqual(line.until(b"OK\r\n"), b"ATE0\r\r\nOK\r\n")
        for command, reply in ((b"+CGMM", b"S45"), (b"+CREG?", b'+CREG: 2,1,"00C3","1A2B"'),
                               (b"+COPS?", b'+COPS: 0,2,"25001"'), (b"+CSQ", b"+CSQ: 17,99"),
                               (b"+CBC", b"+CBC: 0,85")):
            line.send(b"AT" + command + b"\r")
            self.assertEqual(line.until(b"OK\r\n"), b"\r\n" + reply + b"\r\n\r\nOK\r\n")
        line.send(b"AT+NOPE\r")
        self.assertEqual(line.until(b"ERROR\r\n"), b"\r\nERROR\r\n")

    def test_list_and_delete_stored_messages(self):
        sim, line = self.start()
        sim.store("b.hex", HOW_ARE_YOU)
        sim.store("a.hex", HOW_ARE_YOU.lower())
        line.send(b"ATE0\r")
        line.until(b"OK\r\n")
        line.send(b"AT+CMGL=4\r")
        listing = line.until(b"\r\nOK\r\n").decode()
        lines = [l for l in listing.split("\r\n") if l]
        self.assertEqual(lines[0], "+CMGL: 1,0,,30")
        self.assertEqual(lines[2], "+CMGL: 2,0,,30")
        self.assertEqual(lines[4], "OK")
        decoded = gammu.DecodePDU(bytes.fromhex(lines[1]))
        self.assertEqual(decoded["Number"], "+31641600986")
        self.assertEqual(decoded["Text"], "How are you?")
        self.assertEqual(len(bytes.fromhex(lines[1])) - 8, 30, "the listed length leaves out the centre")

        line.send(b"AT+CMGD=1\r")
        self.assertEqual(line.until(b"OK\r\n"), b"\r\nOK\r\n")
        self.assertEqual(sim.stored(), ["b.hex"])
        sim.store("c.hex", HOW_ARE_YOU)
        line.send(b"AT+CMGL=4\r")
        listing = line.until(b"\r\nOK\r\n").decode()
        self.assertIn("+CMGL: 1,0,,30", listing, "a new message takes the lowest free location")
        self.assertIn("+CMGL: 2,0,,30", listing)

    def submit(self, line, unit_hex, announced=None):
        if announced is None:
            announced = len(unit_hex) // 2 - 1 - int(unit_hex[:2], 16)
        line.send(b"AT+CMGS=%d\r" % announced)

    def test_submit_dialogue_records_units(self):
        sim, line = self.start()
        line.send(b"ATE0\r")
        line.until(b"OK\r\n")
        # Centre +79001234567, to +12345678901, 7-bit "hello", valid 24 hours.
        unit = "07919700214365F711000B912143658709F10000A705E8329BFD06"
        for reference in (b"1", b"2"):
            self.submit(line, unit)
            self.assertEqual(line.until(b"> "), b"\r\n> ")
            line.send(unit.encode() + b"\x1a\r")
            self.assertEqual(line.until(b"OK\r\n"), b"\r\n+CMGS: " + reference + b"\r\n\r\nOK\r\n")
        self.assertEqual(sim.submitted(), [unit, unit])
        recorded = gammu.DecodePDU(bytes.fromhex(sim.submitted()[0]))
        self.assertEqual((recorded["Number"], recorded["Text"]), ("+12345678901", "hello"))

        # A length that does not match the unit is refused, and nothing is recorded.
        self.submit(line, unit, announced=3)
        line.until(b"> ")
        line.send(unit.encode() + b"\x1a\r")
        self.assertEqual(line.until(b"\r\n", 5) + line.until(b"\r\n"), b"\r\n+CMS ERROR: 304\r\n")
        self.assertEqual(len(sim.submitted()), 2)

    def test_status_reports_for_submits_asking_for_them(self):
        # As in the submit dialogue above, once with TP-SRR (first octet 31), once without.
        asking = "07919700214365F731000B912143658709F10000A705E8329BFD06"
        plain = "07919700214365F711000B912143658709F10000A705E8329BFD06"
        for reports, cds in (("failed:0x46", False), ("delivered", True)):
            with self.subTest(reports=reports, cds=cds):
                extra = ["--reports", reports, "--report-delay", "300"] + (["--cds"] if cds else [])
                sim, line = self.start(port=2 if cds else 1, extra=extra)
                line.send(b"ATE0\r")
                line.until(b"OK\r\n")
                for unit in (plain, asking):
                    self.submit(line, unit)
                    line.until(b"> ")
                    line.send(unit.encode() + b"\x1a\r")
                    line.until(b"OK\r\n")
                if cds:
                    data = b""
                    deadline = time.monotonic() + 10
                    while not re.search(rb"\+CDS: \d+\r\n\w+\r\n", data) and time.monotonic() < deadline:
                        data += line.until(b"\r\n", 1)
                    length, unit = re.search(rb"\+CDS: (\d+)\r\n(\w+)\r\n", data).groups()
                    report = unit.decode()
                    self.assertEqual(len(report) // 2 - 1, int(length))
                else:
                    wait_for(lambda: len(sim.stored()) == 1, 10, what="the stored report")
                    line.send(b"AT+CMGL=4\r")
                    listing = line.until(b"\r\nOK\r\n").decode().split("\r\n")
                    report = listing[2]
                    self.assertTrue(listing[1].startswith("+CMGL: 1,"), listing)
                decoded = gammu.DecodePDU(bytes.fromhex(report), SMSC=True)
                self.assertEqual((decoded["Type"], decoded["MessageReference"], decoded["Number"]),
                                 ("Status_Report", 2, "+12345678901"))
                self.assertEqual(decoded["DeliveryStatus"], 0x46 if reports.startswith("failed") else 0)

    def test_fault_switches(self):
        unit = "0100110005812143F50000A702E834"
        cases = (
            ({"cms_error": 38}, b"\r\n> ", b"\r\n+CMS ERROR: 38\r\n"),
            ({"submit_error": True}, b"\r\n> ", b"\r\nERROR\r\n"),
            ({"no_prompt": True}, b"", b"\r\n+CMGS: 1\r\n\r\nOK\r\n"),
        )
        for port, (options, prompt, answer) in enumerate(cases, start=2):
            sim = PhoneSim(self.home, port=port, **options)
            self.sims.append(sim)
            line = Line(sim.link)
            self.lines.append(line)
            line.send(b"ATE0\r")
            line.until(b"OK\r\n")
            line.send(b"AT+CMGS=13\r")
            if prompt:
                self.assertEqual(line.until(prompt), prompt, options)
            else:
                self.assertEqual(line.until(b"> ", 0.3), b"", options)
            line.send(unit.encode() + b"\x1a\r")
            got = line.until(answer)
            self.assertEqual(got, answer, options)

    def test_silent_and_slow(self):
        sim = PhoneSim(self.home, port=2, silent=True)
        self.sims.append(sim)
        line = Line(sim.link)
        self.lines.append(line)
        line.send(b"AT\r")
        self.assertEqual(line.until(b"OK\r\n", 0.5), b"")

        sim = PhoneSim(self.home, port=3, slow=300)
        self.sims.append(sim)
        line = Line(sim.link)
        self.lines.append(line)
        line.send(b"ATE0\r")
        start = time.monotonic()
        self.assertEqual(line.until(b"OK\r\n"), b"ATE0\r\r\nOK\r\n")
        self.assertGreaterEqual(time.monotonic() - start, 0.29)

    def test_baud_paces_both_directions(self):
        sim, line = self.start(baud=1200)
        command = b"AT+CGMI\r"
        reply = b"AT+CGMI\r\r\nSIEMENS\r\n\r\nOK\r\n"
        start = time.monotonic()
        line.send(command)
        self.assertEqual(line.until(b"OK\r\n"), reply)
        # 8 bytes in, 25 out (echo included): 33 bytes of 10 bits at 1200 baud.
        self.assertGreaterEqual(time.monotonic() - start, 33 * 10 / 1200 - 0.01)

    def test_stop_removes_the_link(self):
        sim = PhoneSim(self.home, port=5)
        self.assertTrue(os.path.islink(sim.link))
        self.assertEqual(sim.stop(), 0)
        self.assertFalse(os.path.lexists(sim.link))


if __name__ == "__main__":
    unittest.main()
