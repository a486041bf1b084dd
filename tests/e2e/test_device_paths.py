"""Routes whose port strings name their devices by path: the simulator's pseudo-terminal by
its own /dev/pts path and by a by-id-like link, both sending, while a third route naming a
regular file is refused with the path and the reason. Events and the state page show the
paths."""

import os
import unittest
import urllib.parse
import urllib.request

from qarnlib import Gateway, Home, PhoneSim


class DevicePaths(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.port, _ = self.home.use_free_ports()
        self.sims = []
        self.gateway = None

    def tearDown(self):
        if self.gateway:
            self.gateway.stop()
        for sim in self.sims:
            sim.stop()
        self.home.remove()

    def route(self, n, port_string, prefix):
        for name, value in (("GsmEn", "True"), ("GsmPhoneType", 1), ("GsmPortStr", port_string),
                            ("GsmPhonePrefix", prefix)):
            self.home.config_set("%s%d" % (name, n), value)

    def get(self, page):
        with urllib.request.urlopen("http://127.0.0.1:%d/%s" % (self.port, page), timeout=30) as reply:
            return reply.read().decode("utf-8", "replace")

    def post_send(self, number):
        body = urllib.parse.urlencode({"mode": "2", "p1": number, "p2": "by path"}).encode()
        url = "http://127.0.0.1:%d/send.htm" % self.port
        with urllib.request.urlopen(url, data=body, timeout=60) as reply:
            return reply.read().decode("utf-8", "replace")

    def test_routes_by_device_path(self):
        by_id = self.home.file("serial", "by-id", "usb-Maker_Modem_0123-if00-port0")
        os.makedirs(os.path.dirname(by_id))
        pts_sim = PhoneSim(self.home, port=1)
        self.sims.append(pts_sim)
        link_sim = PhoneSim(self.home, port=2, link=by_id)
        self.sims.append(link_sim)
        pts = pts_sim.device()
        plain = self.home.file("not-a-modem")
        with open(plain, "w") as f:
            f.write("text\n")
        self.route(1, pts + " baud=115200", "71")
        self.route(2, by_id + " baud=115200", "72")
        self.route(3, plain + " baud=115200", "73")

        self.gateway = Gateway(self.home)
        self.gateway.wait_output("Start GSM interface on serial port " + pts)
        self.gateway.wait_output("Start GSM interface on serial port " + by_id)
        self.gateway.wait_output("Can not start GSM interface on serial port %s: not a character device" % plain)
        self.gateway.wait_output(pts + ": connect to phone SIEMENS S45", 30)
        self.gateway.wait_output(by_id + ": connect to phone SIEMENS S45", 30)

        for number, sim, path in (("71001234567", pts_sim, pts), ("72001234567", link_sim, by_id)):
            self.assertIn("Message sent successfully", self.post_send(number))
            self.assertEqual(len(sim.submitted()), 1, number)
            self.gateway.wait_output("Send SMS message from phone on serial port %s to phone %s" % (path, number))
        state = self.get("state.htm?mode=1")
        for path in (pts, by_id, plain):
            self.assertIn(path, state)
        self.assertNotIn("COM" + pts, state)


if __name__ == "__main__":
    unittest.main()
