"""Received messages end to end: route 1 an AT phone, route 2 a frame-protocol phone, both
simulated. A message dropped into a simulator's inbox becomes an "insms" file of the
message directory and leaves the phone only once that file exists; with the directory gone
it stays in the phone until the directory is back."""

import os
import shutil
import time
import unittest

from qarnlib import Gateway, Home, PhoneSim, wait_for

# SMSC +31624000000, from +31641600986, 7-bit "How are you?".
HOW_ARE_YOU = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07"
HOW_ARE_YOU_FILE = (b"Location (index): 1\r\nFrom: +31641600986\r\nSMSC: +31624000000\r\n"
                    b"Time: 26.08.2002 19:37:41 -0\r\nCodepage: 7 bit\r\nMessage Text: How are you?\r\n")
# SMSC +79168999100, from +79101199508, UCS2 "Приве".
PRIVET = "07919761989901F0040B919701119905F80008502032118154800A041F04400438043204350442"


class Receive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.home.use_free_ports()
        for route, phone_type in ((1, 1), (2, 0)):
            cls.home.config_set("GsmEn%d" % route, "True")
            cls.home.config_set("GsmPhoneType%d" % route, phone_type)
        cls.msg = cls.home.file("Msg")
        os.makedirs(cls.msg)
        for n in (1, 2, 3):
            with open(os.path.join(cls.msg, "insms000%d.txt" % n), "wb") as f:
                f.write(b"earlier run")
        cls.siemens = PhoneSim(cls.home, port=1, mode="siemens")
        cls.nokia = PhoneSim(cls.home, port=2, mode="nokia")
        cls.gateway = Gateway(cls.home)
        cls.gateway.wait_output("COM1: connect to phone SIEMENS S45", 30)

    @classmethod
    def tearDownClass(cls):
        cls.gateway.stop()
        cls.siemens.stop()
        cls.nokia.stop()
        cls.home.remove()

    def names(self):
        return sorted(os.listdir(self.msg)) if os.path.isdir(self.msg) else []

    def read(self, name):
        with open(os.path.join(self.msg, name), "rb") as f:
            return f.read()

    def move(self, sim, name, pdu, expected_file):
        """Stores pdu in sim and waits until it left the phone: its file exists by then."""
        sim.store(name, pdu)
        deadline = time.monotonic() + 40
        while sim.stored() and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertEqual(sim.stored(), [])
        self.assertIn(expected_file, self.names())

    def test_1_messages_become_files_after_the_earlier_ones(self):
        self.move(self.siemens, "m1", HOW_ARE_YOU, "insms0004.txt")
        self.assertEqual(self.read("insms0004.txt"), HOW_ARE_YOU_FILE)
        self.assertEqual(self.read("insms0001.txt"), b"earlier run")
        self.gateway.wait_output("COM1:read SMS message 1 from +31641600986: How are you?")
        self.gateway.wait_output("COM1:delete SMS message 1 from +31641600986")

        self.move(self.nokia, "m2", PRIVET, "insms0005.txt")
        text = self.read("insms0005.txt")
        self.assertIn(b"From: +79101199508\r\nSMSC: +79168999100\r\n", text)
        self.assertIn(b"Codepage: UCS2 (16 bit)\r\nMessage Text: " + "Приве".encode("cp1251") + b"\r\n", text)
        self.gateway.wait_output("2:read SMS message from +79101199508: Приве")
        self.gateway.wait_output("2:delete SMS message from +79101199508: Приве")

    def test_2_a_message_without_its_directory_stays_in_the_phone(self):
        shutil.rmtree(self.msg)
        with open(self.msg, "wb"):
            pass  # a file where the directory was
        self.siemens.store("m3", HOW_ARE_YOU)
        self.nokia.store("m4", HOW_ARE_YOU)
        name = os.path.join(self.msg, "insms0006.txt")
        self.gateway.wait_output("Can not write file %s, error: Not a directory" % name, 40)
        wait_for(lambda: self.gateway.output().count("Can not write file") >= 2, 40, what="both failures")
        self.assertEqual(self.siemens.stored(), ["m3"])
        self.assertEqual(self.nokia.stored(), ["m4"])

        os.remove(self.msg)
        os.makedirs(self.msg)
        for sim in (self.siemens, self.nokia):
            wait_for(lambda: not sim.stored(), 40, what="the message to leave the phone")
        self.assertEqual(sorted(self.names()), ["insms0006.txt", "insms0007.txt"])
        for name in self.names():
            self.assertEqual(self.read(name), HOW_ARE_YOU_FILE)


if __name__ == "__main__":
    unittest.main()
