"""The administrator password at rest: the settings tool and the setup page store a salted
hash, never the password; the setup page and the SNPP login check against it, and a file
that holds the password in the clear (the default, an older file) keeps working."""

import socket
import unittest

from qarnlib import Home, basic_credentials, free_port, http_body, start_web_gateway
from test_setup import form, get_setup, post_setup, stored


def snpp_login(port, login):
    """The reply line to LOGI LOGIN after the greeting."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        reader = s.makefile("rb")
        reader.readline()
        s.sendall(b"LOGI " + login.encode() + b"\r\n")
        reply = reader.readline()
        s.sendall(b"QUIT\r\n")
        return reply


ACCEPTED = b"250 Login Accepted\r\n"
REFUSED = b"550 Error, Invalid LoginID or Password\r\n"


class AdministratorPassword(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.gateway = None

    def tearDown(self):
        if self.gateway:
            self.gateway.stop()
        self.home.remove()

    def start(self):
        self.gateway, port = start_web_gateway(self.home)
        snpp = int(stored(self.home, "SnppPort"))
        self.gateway.wait_output("Start SNPP interface on port %d" % snpp)
        return port, snpp

    def assert_password(self, http, snpp, right, wrong):
        self.assertIn(b"Setup server options", http_body(get_setup(http, basic_credentials("admin", right))))
        self.assertTrue(get_setup(http, basic_credentials("admin", wrong)).startswith(b"HTTP/1.0 401 "))
        self.assertEqual(snpp_login(snpp, "admin " + right), ACCEPTED)
        self.assertEqual(snpp_login(snpp, "admin " + wrong), REFUSED)

    def test_settings_tool_stores_a_hash_the_pages_and_login_check(self):
        self.home.config_set("admPsw", "s3cret word")
        hashed = stored(self.home, "admPsw")
        self.assertTrue(hashed.startswith("$y$"), hashed)
        self.assertNotIn("s3cret", hashed)
        with open(self.home.file("qarn.cfg"), "rb") as f:
            self.assertNotIn(b"s3cret", f.read())
        http, snpp = self.start()
        self.assert_password(http, snpp, "s3cret word", "s3cret Word")
        self.assertEqual(snpp_login(snpp, "admin " + hashed), REFUSED, "the hash is no password")

    def test_the_default_in_the_clear_works_and_a_save_hashes_the_new_one(self):
        http, snpp = self.start()
        self.assertIsNone(stored(self.home, "admPsw"))
        self.assert_password(http, snpp, "qom", "Qom")

        new_port = free_port()
        page = http_body(post_setup(http, form(new_port, snpp, p62="n3w pass")))
        self.assertIn(b"Server restarting...", page)
        hashed = stored(self.home, "admPsw")
        self.assertTrue(hashed.startswith("$y$"), hashed)
        self.gateway.wait_output("Start HTTP interface on port %d" % new_port, timeout=30)
        self.gateway.wait_output("Start SNPP interface on port %d" % snpp, timeout=10)
        self.assert_password(new_port, snpp, "n3w pass", "qom")


if __name__ == "__main__":
    unittest.main()
