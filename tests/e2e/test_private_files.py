"""What the gateway creates is its own: the settings file (the administrator's hash), the
received messages and the event log are files of mode 0600 in folders of mode 0700 under the
usual umask and under none, so the user nobody reads none of them; a file or folder that
already exists keeps its mode."""

import os
import stat
import subprocess
import unittest

from qarnlib import Gateway, Home, PhoneSim, wait_for

# SMSC +31624000000, from +31641600986, 7-bit "How are you?".
HOW_ARE_YOU = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07"
NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def nobody_reads(path):
    return subprocess.run(NOBODY + ["cat", path], capture_output=True).returncode == 0


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


@unittest.skipUnless(os.geteuid() == 0, "switching to the user nobody needs root")
class PrivateFiles(unittest.TestCase):
    def run_gateway(self, umask):
        """A gateway in a home that everybody may enter, started under umask, that saved one
        received message; gives the home."""
        home = Home()
        self.addCleanup(home.remove)
        os.chmod(home.path, 0o755)
        old = os.umask(umask)
        try:
            home.use_free_ports()
            home.config_set("GsmEn1", "True")
            home.config_set("GsmPhoneType1", 1)
            sim = PhoneSim(home, port=1)
            self.addCleanup(sim.stop)
            gateway = Gateway(home)
            self.addCleanup(gateway.stop)
        finally:
            os.umask(old)
        sim.store("m1", HOW_ARE_YOU)
        wait_for(lambda: os.path.exists(home.file("Msg", "insms0001.txt")), 40, what="the saved message")
        return home

    def test_created_files_are_private_whatever_the_umask(self):
        for umask in (0o022, 0o000):
            with self.subTest(umask=oct(umask)):
                home = self.run_gateway(umask)
                self.assertTrue(nobody_reads("/etc/hostname"), "nobody reads a world-readable file")
                for name in ("qarn.cfg", "Msg/insms0001.txt", "Log/qarn.1.htm"):
                    path = home.file(name)
                    self.assertEqual(mode(path), 0o600, name)
                    self.assertFalse(nobody_reads(path), name)
                for name in ("Msg", "Log", "Data"):
                    self.assertEqual(mode(home.file(name)), 0o700, name)

    def test_existing_files_and_folders_keep_their_mode(self):
        home = Home()
        self.addCleanup(home.remove)
        home.config_set("HttpPort", 1)
        os.chmod(home.file("qarn.cfg"), 0o644)
        os.mkdir(home.file("Msg"), 0o755)
        os.chmod(home.file("Msg"), 0o755)
        home.use_free_ports()
        gateway = Gateway(home)
        self.addCleanup(gateway.stop)
        gateway.wait_output("Start SNPP interface")
        self.assertEqual(mode(home.file("qarn.cfg")), 0o644)
        self.assertEqual(mode(home.file("Msg")), 0o755)


if __name__ == "__main__":
    unittest.main()
