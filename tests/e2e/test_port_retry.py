"""A route whose serial port goes away opens it again every PortRetryTime seconds: the
simulator killed and a new one started on the same link, or started only after the gateway,
and the next send after the retry goes out. A gateway killed with kill -9 leaves its port to
the one started after it, also to one without CAP_SYS_ADMIN. Both phone families, one event
per change."""

import time
import unittest
import urllib.parse
import urllib.request

from qarnlib import Gateway, Home, PhoneSim, without_admin_capability

RETRY_SECONDS = 1
# A port whose fallback device /dev/ttyS63 no machine has: without the simulator's link the
# port is missing.
COM = 64
# Generous for a loaded machine: one retry, the frame protocol's start-up and one send.
SEND_WITHIN = 30

START = "Start GSM interface on serial port COM%d" % COM
LOST = "Lost GSM interface on serial port COM%d" % COM
NOT_STARTED = "Can not start GSM interface on serial port COM%d" % COM


class PortRetry(unittest.TestCase):
    mode = phone_type = None

    def setUp(self):
        self.home = Home()
        self.port, _ = self.home.use_free_ports()
        self.home.config_set("PortRetryTime", RETRY_SECONDS)
        self.home.config_set("GsmEn1", "True")
        self.home.config_set("GsmPhoneType1", self.phone_type)
        self.home.config_set("GsmPhonePrefix1", "7")
        self.home.config_set("GsmPortStr1", "COM%d baud=19200" % COM)
        self.sims = []
        self.gateway = None

    def tearDown(self):
        if self.gateway:
            self.gateway.stop()
        for sim in self.sims:
            sim.stop()
        self.home.remove()

    def sim(self):
        sim = PhoneSim(self.home, port=COM, mode=self.mode)
        self.sims.append(sim)
        return sim

    def post(self, text):
        body = urllib.parse.urlencode({"mode": "2", "p1": "79031234567", "p2": text}).encode()
        url = "http://127.0.0.1:%d/send.htm" % self.port
        with urllib.request.urlopen(url, data=body, timeout=90) as reply:
            return reply.read().decode("utf-8", errors="replace")

    def seconds_until_sent(self, sim, text):
        """Posts text until sim's phone took it; the seconds that took."""
        start = time.monotonic()
        while time.monotonic() - start < SEND_WITHIN:
            before = len(sim.submitted())
            self.post(text)
            if len(sim.submitted()) > before:
                return time.monotonic() - start
            time.sleep(0.2)
        self.fail("nothing sent within %d s" % SEND_WITHIN)

    def test_a_replugged_phone_sends_again(self):
        first = self.sim()
        self.gateway = Gateway(self.home)
        self.gateway.wait_output(START)
        self.seconds_until_sent(first, "before")
        first.stop()
        self.gateway.wait_output(LOST, 30)
        second = self.sim()
        seconds = self.seconds_until_sent(second, "after")
        print("%s: a re-plugged phone sent after %.1f s" % (self.mode, seconds))
        output = self.gateway.output()
        self.assertEqual(output.count(LOST), 1)
        self.assertEqual(output.count(START), 2)

    def test_a_phone_plugged_in_after_start_up_is_used(self):
        self.gateway = Gateway(self.home)
        self.gateway.wait_output(NOT_STARTED)
        time.sleep(3 * RETRY_SECONDS)
        self.seconds_until_sent(self.sim(), "late")
        output = self.gateway.output()
        self.assertEqual(output.count(NOT_STARTED), 1)
        self.assertEqual(output.count(START), 1)

    def test_a_gateway_killed_while_it_held_the_port_leaves_it_to_the_next(self):
        sim = self.sim()
        killed = Gateway(self.home)
        killed.wait_output(START)
        self.seconds_until_sent(sim, "before")
        killed.proc.kill()
        killed.proc.wait()
        killed.stop()
        self.gateway = Gateway(self.home, preexec_fn=without_admin_capability)
        self.gateway.wait_output(START)
        self.seconds_until_sent(sim, "after")
        self.assertNotIn(NOT_STARTED, self.gateway.output())


class AtPortRetry(PortRetry):
    mode, phone_type = "siemens", 1


class FramePortRetry(PortRetry):
    mode, phone_type = "nokia", 0


del PortRetry


if __name__ == "__main__":
    unittest.main()
