"""A short round under the sanitizer builds too (QARN-SANITIZE): two sends through one route at
once, and a received message saved, while the check thread polls the same phone."""

import os
import threading
import unittest
import urllib.parse
import urllib.request

from qarnlib import Gateway, Home, PhoneSim, wait_for

HOW_ARE_YOU = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07"


class SendAndReceive(unittest.TestCase):
    def test_sends_and_a_received_message_side_by_side(self):
        home = Home()
        try:
            port, _ = home.use_free_ports()
            home.config_set("GsmEn1", "True")
            home.config_set("GsmPhoneType1", 1)
            home.config_set("GsmPhonePrefix1", "7")
            sim = PhoneSim(home, port=1)
            gateway = Gateway(home)
            try:
                gateway.wait_output("COM1: connect to phone SIEMENS S45", 60)
                sim.store("m1", HOW_ARE_YOU)
                pages = []

                def send(text):
                    body = urllib.parse.urlencode({"p1": "+79021234567", "p2": text}).encode()
                    with urllib.request.urlopen("http://127.0.0.1:%d/send.htm" % port, data=body, timeout=120) as r:
                        pages.append(r.read().decode("utf-8"))
                threads = [threading.Thread(target=send, args=(t,)) for t in ("one", "x" * 150)]
                for t in threads:
                    t.start()
                for t in threads:
                    t.join()
                self.assertEqual(sum("Message sent successfully." in p for p in pages), 2)
                self.assertEqual(len(sim.submitted()), 3)
                wait_for(lambda: not sim.stored(), 60, what="the message to leave the phone")
                self.assertTrue(os.path.exists(home.file("Msg", "insms0001.txt")))
            finally:
                self.assertEqual(gateway.stop(), 0)
                sim.stop()
            self.assertNotIn("ThreadSanitizer", gateway.errors())
            self.assertNotIn("ERROR: AddressSanitizer", gateway.errors())
        finally:
            home.remove()


if __name__ == "__main__":
    unittest.main()
