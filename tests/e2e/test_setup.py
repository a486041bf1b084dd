"""The setup page over real sockets: the Basic challenge byte for byte, the form, a save that
stops at a bad number, and a good save that restarts the gateway on its new port with the
settings the tool wrote meanwhile kept."""

import os
import subprocess
import unittest
import urllib.parse

from qarnlib import (QARN, Gateway, Home, basic_credentials, free_port, http_body, http_exchange,
                     run_qarn, start_web_gateway, wait_for)

ADMIN = basic_credentials("admin", "qom")


def version_text():
    return subprocess.run([QARN, "--version"], capture_output=True, check=True).stdout.strip()


def get_setup(port, credentials=b""):
    return http_exchange(port, b"GET /setup.htm?mode=1 HTTP/1.0\r\n" + credentials + b"\r\n")


def post_setup(port, fields, credentials=ADMIN):
    body = urllib.parse.urlencode(fields).encode()
    return http_exchange(port, b"POST /setup.htm HTTP/1.0\r\n" + credentials +
                         b"Content-Length: %d\r\n\r\n" % len(body) + body)


def form(http_port, snpp_port, **changes):
    """The fields the browser posts for a gateway on its defaults, SNPP ticked; a change to
    None leaves the field out, as an unticked check box does."""
    fields = {"mode": "2", "p10": "1", "p20": "1", "p11": http_port, "p21": snpp_port,
              "p12": "100", "p22": "100", "p61": "admin", "p62": "", "p63": "200000", "p64": "20", "p65": "1"}
    for n in range(3):
        fields.update({"p15%d" % n: "1", "p12%d" % n: "COM%d baud=19200" % (n + 1), "p13%d" % n: "",
                       "p14%d" % n: ""})
    fields.update(changes)
    return {name: value for name, value in fields.items() if value is not None}


def stored(home, name):
    status, out, _ = run_qarn(home.path, "config", "get", name)
    return out.rstrip(b"\n").decode("utf-8", "replace") if status == 0 else None


class SetupPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.gateway, cls.port = start_web_gateway(cls.home)
        cls.snpp_port = int(stored(cls.home, "SnppPort"))

    @classmethod
    def tearDownClass(cls):
        cls.gateway.stop()
        cls.home.remove()

    def test_missing_or_wrong_credentials_get_the_challenge(self):
        challenge = (b"HTTP/1.0 401 Authorization Required\r\nServer: Qarn Server " + version_text() +
                     b"\r\nWWW-Authenticate: Basic realm=\"\"\r\n\r\n")
        for name, credentials in (("none", b""), ("wrong password", basic_credentials("admin", "QOM")),
                                  ("wrong user", basic_credentials("Admin", "qom"))):
            with self.subTest(name):
                self.assertEqual(get_setup(self.port, credentials), challenge)
                self.assertEqual(post_setup(self.port, form(1, 2), credentials), challenge)
        # curl answers the challenge with the credentials it was given.
        done = subprocess.run(["curl", "-s", "-u", "admin:qom", "http://127.0.0.1:%d/setup.htm?mode=1" % self.port],
                              capture_output=True, timeout=30)
        self.assertIn(b"Setup server options", done.stdout)

    def test_form_shows_the_running_settings_and_no_password(self):
        page = http_body(get_setup(self.port, ADMIN))
        for shown in (b'name="p10" value="1" checked', b'name="p20" value="1" checked',
                      b'name="p11" size="5" value="%d"' % self.port, b'name="p21" size="5" value="%d"' % self.snpp_port,
                      b'name="p61" size="30" value="admin"', b'name="p62" size="30" value=""',
                      b'name="p63" size="7" value="200000"', b'name="p64" size="4" value="20"',
                      b'name="p65" value="1" checked',
                      b'name="p120" size="20" value="COM1 baud=19200"',
                      b'<option value="1" selected>Nokia</option><option value="2">Siemens</option>'):
            self.assertIn(shown, page)
        self.assertNotIn(b"#includevar", page)

    def test_bad_number_stops_after_the_administrator(self):
        reply = post_setup(self.port, form(self.port, self.snpp_port, p61="boss", p62="pw", p63="abc", p11=free_port()))
        self.assertTrue(reply.startswith(b"HTTP/1.0 200 OK\r\n"))
        page = http_body(reply)
        for text in (b"Error!", b"Changes was not saved.", b"Invalid value"):
            self.assertIn(text, page)
        self.assertEqual(stored(self.home, "admUser"), "boss")
        self.assertTrue(stored(self.home, "admPsw").startswith("$y$"))
        self.assertEqual(stored(self.home, "HttpPort"), str(self.port))
        for kept in ("LogSize", "SnppEn", "GsmPhoneType1"):
            self.assertIsNone(stored(self.home, kept), kept)
        # No restart: the running gateway goes on with the credentials it started with.
        self.assertIn(b"Setup server options", http_body(get_setup(self.port, ADMIN)))
        self.home.config_set("admUser", "admin")


class SetupSave(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.gateway, self.port = start_web_gateway(self.home)
        self.snpp_port = int(stored(self.home, "SnppPort"))

    def tearDown(self):
        self.gateway.stop()
        self.home.remove()

    def test_good_save_restarts_on_the_new_port_keeping_the_tools_settings(self):
        site = self.home.file("site") + "/"
        os.makedirs(site)
        self.home.config_set("DataPath", site)  # the settings tool, while the gateway runs
        new_port = free_port()
        reply = post_setup(self.port, form(new_port, self.snpp_port, p20=None, p150="2", p151="x", p140="7902\r\n7910"))
        page = http_body(reply)
        self.assertIn(b"Changes saved.", page)
        self.assertIn(b"Server restarting...", page)
        pid = self.gateway.proc.pid
        self.gateway.wait_output("Start HTTP interface on port %d" % new_port, timeout=30)
        self.assertEqual(self.gateway.proc.pid, pid)
        self.assertIsNone(self.gateway.proc.poll())

        self.assertEqual(stored(self.home, "DataPath"), site)
        for name, value in (("HttpPort", str(new_port)), ("SnppEn", "F"), ("GsmPhoneType1", "1"),
                            ("GsmPhoneType2", "0"), ("GsmPhonePrefix1", "7902\r\n7910")):
            self.assertEqual(stored(self.home, name), value, name)
        self.assertIsNone(stored(self.home, "admPsw"), "an empty password field keeps the stored one")

        # The new image serves the data directory the tool set, asks for the same password and
        # shows SNPP switched off.
        with open(site + "hello.htm", "w") as f:
            f.write("from the site")
        self.assertEqual(http_body(http_exchange(new_port, b"GET /hello.htm HTTP/1.0\r\n\r\n")), b"from the site")
        self.assertIn(b"Setup server options", http_body(get_setup(new_port, ADMIN)))
        state = http_body(http_exchange(new_port, b"GET /state.htm?mode=1 HTTP/1.0\r\n\r\n"))
        self.assertIn(b"<td>Active</td><td>started</td><td>disabled</td>", state)
        with self.assertRaises(OSError):
            http_exchange(self.port, b"GET / HTTP/1.0\r\n\r\n", timeout=2)


if __name__ == "__main__":
    unittest.main()
