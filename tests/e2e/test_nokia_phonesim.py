"""qarn-phonesim in Nokia mode, driven over its pseudo-terminal as a gateway would: frames
built and checked here, and the authentication answer computed by an implementation of its
own, so the simulator's rule is checked against a second one."""

import os
import time
import tty
import unittest

from qarnlib import wait_for
from simcase import SimulatorCase

IMEI = b"490154203237518"
# An unread SMS-DELIVER from +12345678901 with the 7-bit text "hello".
HELLO = "07919761000000F1040B912143658709F1000030302141509021" + "05E8329BFD06"


def frame(msg_type, data):
    """A frame from the computer to the phone: 1E 00 0C type 00 n data [00] cs1 cs2."""
    octets = [0x1E, 0x00, 0x0C, msg_type, 0x00, len(data)] + list(data)
    if len(data) % 2:
        octets.append(0)
    even = odd = 0
    for i, octet in enumerate(octets):
        if i % 2:
            odd ^= octet
        else:
            even ^= octet
    return bytes(octets + [even, odd])


def auth_answer(identity, challenge):
    w = list(identity[6:14]) + list(identity[2:6]) + list(challenge)
    for i in range(12):
        if w[i + 1] & 1:
            w[i] = (w[i] * 2) & 0xFF
    if w[15] & 3 in (1, 2):
        k = w[13] & 7
        for n in range(4):
            w[k + n] ^= w[12 + n]
    else:
        k = w[14] & 7
        for n in range(4):
            w[k + n] |= w[12 + n]
    c = 0
    for octet in w:
        c ^= octet
    answer = []
    for i in range(16):
        s = w[15 - i] & 6
        r = w[i] | c if s == 0 else w[i] & c if s == 6 else w[i] ^ c
        if r == c:
            r = 0x2C
        if w[i] == 0:
            r = 0
        answer.append(r)
    return answer


class Line:
    """The gateway's end of the line: sends messages as frames, parses the phone's frames."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        os.set_blocking(self.fd, False)
        self.pending = b""
        self.seq = 0

    def send(self, msg_type, message):
        for start in range(0, max(len(message), 1), 120):
            chunk = list(message[start:start + 120])
            left = (len(message) - start + 119) // 120
            os.write(self.fd, frame(msg_type, chunk + [max(left, 1), 0x40 + self.seq]))
            self.seq = (self.seq + 1) % 8

    def frames(self, timeout=2.0, count=None):
        """(type, data, checksum good) of the phone's frames within timeout (or until count)."""
        found = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and (count is None or len(found) < count):
            try:
                self.pending += os.read(self.fd, 4096)
            except BlockingIOError:
                time.sleep(0.005)
            while True:
                start = self.pending.find(b"\x1e\x0c\x00")
                if start < 0 or len(self.pending) < start + 6:
                    break
                n = self.pending[start + 5]
                size = 6 + n + (n & 1) + 2
                if len(self.pending) < start + size:
                    break
                whole = self.pending[start:start + size]
                xor = 0
                for octet in whole:
                    xor ^= octet
                found.append((whole[3], list(whole[6:6 + n]), xor == 0))
                self.pending = self.pending[start + size:]
        return found

    def ack(self, msg_type, data):
        os.write(self.fd, frame(0x7F, [msg_type, data[-1] & 0x0F]))

    def ask(self, msg_type, message, reply_type, count=1, timeout=3.0):
        """Sends a request and returns the data of the reply frames (acknowledged in turn)."""
        self.send(msg_type, message)
        replies = []
        deadline = time.monotonic() + timeout
        while len(replies) < count and time.monotonic() < deadline:
            for got_type, data, good in self.frames(0.1):
                if got_type == reply_type and good:
                    self.ack(got_type, data)
                    replies.append(data)
        return replies

    def close(self):
        os.close(self.fd)


class NokiaPhoneSimTest(SimulatorCase):
    mode = "nokia"
    line_class = Line

    def test_identity_and_authentication(self):
        sim, line = self.start()
        line.send(0x64, [0x00, 0x01, 0x00, 0x10])
        frames = line.frames(count=2)
        self.assertEqual(frames[0], (0x7F, [0x64, 0x00], True), "the request acknowledged first")
        self.assertEqual(frames[1][0], 0x64)
        identity = frames[1][1][:-2]
        self.assertEqual(bytes(identity[9:24]), IMEI)
        self.assertEqual(identity[50:54], [0x12, 0x34, 0x56, 0x79])
        self.assertEqual(auth_answer(identity[9:30], identity[50:54]),
                         [0x77, 0x40, 0x66, 0x31, 0x21, 0x0F, 0x69, 0x5D, 0x75, 0x37, 0x60, 0x61,
                          0x47, 0x61, 0x57, 0x2C])

        answer = auth_answer(identity[9:30], identity[50:54])
        line.send(0x64, [0x00, 0x01, 0x00, 0x12] + answer + [0] * 25)
        wait_for(lambda: "nokia: authentication answer accepted" in sim.output(), 5,
                 what="the accepted note")
        answer[0] ^= 1
        line.send(0x64, [0x00, 0x01, 0x00, 0x12] + answer + [0] * 25)
        wait_for(lambda: "nokia: wrong authentication answer" in sim.output(), 5,
                 what="the wrong-answer note")

    def test_stored_message_read_and_delete(self):
        sim, line = self.start()
        sim.store("a", HELLO)
        sim.store("b", "0004058121436500F4303021415090218C" + "41" * 140)
        counts = line.ask(0x14, [0x00, 0x01, 0x00, 0x36, 0x64], 0x14)
        self.assertEqual(counts[0][3], 0x37)
        self.assertEqual(counts[0][10:12], [2, 2], "two stored, two unread")

        hello = line.ask(0x02, [0x00, 0x01, 0x00, 0x07, 0x02, 1, 0x01, 0x64], 0x14)[0]
        self.assertEqual(hello[3], 0x08)
        self.assertEqual(hello[43:48], [0xE8, 0x32, 0x9B, 0xFD, 0x06])
        long = line.ask(0x02, [0x00, 0x01, 0x00, 0x07, 0x02, 2, 0x01, 0x64], 0x14, count=2)
        self.assertEqual(len(long), 2, "140 octets of text take two frames")
        self.assertEqual(long[0][-2], 2)
        self.assertEqual(long[1][-2], 1)

        empty = line.ask(0x02, [0x00, 0x01, 0x00, 0x07, 0x02, 3, 0x01, 0x64], 0x14)[0]
        self.assertEqual(empty[3:5], [0x09, 0x07])
        deleted = line.ask(0x14, [0x00, 0x01, 0x00, 0x0A, 0x02, 1], 0x14)[0]
        self.assertEqual(deleted[3], 0x0B)
        self.assertEqual(sim.stored(), ["b"])

    def test_submit_goes_to_the_outbox(self):
        sim, line = self.start()
        message = [0] * 42
        message[0:6] = [0x00, 0x01, 0x00, 0x01, 0x02, 0x00]
        message[6:8] = [0x01, 0x00]
        message[18] = 0x11
        message[21] = 0x08
        message[22] = 4
        message[23:28] = [5, 0x81, 0x21, 0x43, 0xF5]
        message[35] = 167
        message += [0x04, 0x14, 0x04, 0x30]
        reply = line.ask(0x02, message, 0x02)[0]
        self.assertEqual(reply[3], 0x02)
        self.assertEqual(sim.submitted(), ["12345 04140430 Да"])

    def test_fault_switches(self):
        status = [0x00, 0x01, 0x00, 0x01]
        cases = [
            ("no-ack", dict(no_ack=True), lambda f: [t for t, _, _ in f] == [0x04]),
            ("no-reply", dict(no_reply=True), lambda f: [t for t, _, _ in f] == [0x7F]),
            ("silent", dict(silent=True), lambda f: f == []),
            ("corrupt", dict(corrupt_checksums=True),
             lambda f: len(f) == 2 and not any(good for _, _, good in f)),
        ]
        for name, options, check in cases:
            with self.subTest(name):
                sim, line = self.start(port=len(self.sims) + 1, **options)
                line.send(0x04, status)
                got = line.frames(timeout=0.5)
                self.assertTrue(check(got), "%s: %r" % (name, got))

    def test_slow_delays_the_answer_not_the_acknowledgement(self):
        # A delay long enough that a busy machine's scheduling cannot pass for it.
        sim, line = self.start(slow=1500)
        started = time.monotonic()
        line.send(0x04, [0x00, 0x01, 0x00, 0x01])
        first = line.frames(count=1)
        self.assertEqual(first[0][0], 0x7F)
        self.assertLess(time.monotonic() - started, 1.0)
        answer = line.frames(count=1, timeout=5)
        self.assertEqual(answer[0][0], 0x04)
        # The simulator counts the delay on a millisecond clock: allow for its rounding.
        self.assertGreaterEqual(time.monotonic() - started, 1.49)


if __name__ == "__main__":
    unittest.main()
