"""A page sent with Debian's Net::SNPP client goes out through the route that covers its
number: the simulated phone of route 1 receives it, decoded by python3-gammu."""

import os
import subprocess
import unittest

import gammu

from qarnlib import Gateway, Home, PhoneSim

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "snpp", "snpp_client.pl")


class SnppThroughARoute(unittest.TestCase):
    def test_a_page_reaches_the_phone_of_its_route(self):
        home = Home()
        try:
            _, snpp_port = home.use_free_ports()
            home.config_set("GsmEn1", "True")
            home.config_set("GsmPhoneType1", 1)
            home.config_set("GsmPhonePrefix1", "7902")
            home.config_set("GsmSmsc1", "+79168999100")
            sim = PhoneSim(home, port=1)
            gateway = Gateway(home)
            try:
                gateway.wait_output("COM1: connect to phone SIEMENS S45")
                out = subprocess.run(["perl", CLIENT, str(snpp_port), "admin", "qom", "+79021234567",
                                      "Paged", "line one", "line two"],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120).stdout.decode()
                self.assertIn("send ok 250 Message Sent Successfully", out)
                texts = [gammu.DecodePDU(bytes.fromhex(u), SMSC=True) for u in sim.submitted()]
                self.assertEqual(texts[0]["Number"], "+79021234567")
                self.assertEqual(texts[0]["Text"], "Paged")
                self.assertEqual(len(texts), 2)
                self.assertIn("line one", texts[1]["Text"])
                self.assertIn("line two", texts[1]["Text"])
            finally:
                gateway.stop()
                sim.stop()
        finally:
            home.remove()


if __name__ == "__main__":
    unittest.main()
