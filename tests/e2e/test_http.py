"""The web interface of the running gateway through curl and raw sockets: the built-in
pages, data-directory files, HEAD and POST rules, the reported events and the HTTP
start-up steps. QARN-SANITIZE"""

import os
import socket
import subprocess
import unittest

from qarnlib import QARN, Gateway, Home, private_network_prefix, start_web_gateway, wait_for

VERSION = subprocess.run([QARN, "--version"], stdout=subprocess.PIPE, check=True).stdout.decode().strip()


def curl(*args):
    """Runs curl; returns (status line and headers, body bytes)."""
    done = subprocess.run(["curl", "-sS", "--max-time", "20", "-D", "-", *args], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=30)
    if done.returncode != 0:
        raise AssertionError("curl %s failed: %s" % (args, done.stderr.decode()))
    head, _, body = done.stdout.partition(b"\r\n\r\n")
    return head.decode("latin-1"), body


class WebInterface(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        os.mkdir(cls.home.file("Data"))
        os.mkdir(cls.home.file("Data", "Docs"))
        with open(cls.home.file("Data", "Docs", "Notes.TXT"), "wb") as f:
            f.write(b"plain notes\n")
        cls.gateway, cls.port = start_web_gateway(cls.home)
        cls.base = "http://127.0.0.1:%d" % cls.port

    @classmethod
    def tearDownClass(cls):
        cls.gateway.stop()
        cls.home.remove()

    def test_built_in_pages(self):
        rows = [
            ("root", "/", b"<frameset cols=\"150,*\""),
            ("frame set by its name", "/index.htm", b"name=\"main\""),
            ("menu", "/menu.htm", b"href=\"../state.htm?mode=1\" target=\"main\""),
            ("welcome", "/welcome.htm", b"Welcome to Harrowmede sms gateway"),
            ("about", "/about.htm", b"<h1>About</h1>"),
            ("send form", "/send.htm", b"name=\"p2\" rows=\"5\" cols=\"50\""),
        ]
        for name, path, text in rows:
            with self.subTest(name):
                head, body = curl(self.base + path)
                self.assertEqual(head.split("\r\n"), [
                    "HTTP/1.0 200 OK",
                    "Server: Qarn Server " + VERSION,
                    "Content-Type: text/html; charset=utf-8",
                    "Content-Length: %d" % len(body),
                ])
                self.assertIn(text, body)

    def test_data_files_head_and_not_found(self):
        head, body = curl(self.base + "/docs/notes.txt")
        self.assertIn("Content-Type: text; charset=utf-8\r\n", head + "\r\n")
        self.assertEqual(body, b"plain notes\n")

        head, body = curl("-I", self.base + "/docs/notes.txt")
        self.assertTrue(head.startswith("HTTP/1.0 200 OK\r\n"), head)
        self.assertIn("Content-Length: 12", head)

        for name, args in [("missing file", [self.base + "/nothing.htm"]),
                           ("HEAD of a built-in page", ["-I", self.base + "/index.htm"]),
                           ("POST to a page without handler", ["--data", "a=1", self.base + "/about.htm"])]:
            with self.subTest(name):
                head, _ = curl(*args)
                self.assertTrue(head.startswith("HTTP/1.0 404 Not Found\r\n"), head)

    def test_requests_are_reported(self):
        curl(self.base + "/welcome.htm")
        curl(self.base + "/missing-page.htm")
        self.gateway.wait_output("127.0.0.1 - welcome.htm OK")
        self.gateway.wait_output("127.0.0.1 - file missing-page.htm not found")
        def log():
            with open(self.home.file("Log", "qarn.1.htm"), "rb") as f:
                return f.read()
        wait_for(lambda: b"missing-page.htm" in log(), what="the not-found event in the log")
        log = log()
        self.assertIn(b"Start HTTP interface on port %d" % self.port, log, "kind 1 is logged")
        self.assertIn(b"file missing-page.htm not found", log, "kind 31 is logged")
        self.assertNotIn(b"welcome.htm OK", log, "kind 30 is not")

    def test_a_request_without_version_gets_no_reply(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
            s.sendall(b"GET /\r\n\r\n")
            self.assertEqual(s.recv(100), b"")


class WebStartup(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)

    def test_a_port_in_use_stops_start_up(self):
        port, _ = self.home.use_free_ports()
        with socket.socket() as holder:
            holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            holder.bind(("0.0.0.0", port))
            holder.listen(1)
            gateway = Gateway(self.home)
            self.assertEqual(gateway.proc.wait(15), 1)
            gateway.stop()
        message = "cannot start HTTP interface on port %d: Address already in use" % port
        self.assertIn("Program failed: " + message, gateway.output())
        self.assertEqual(gateway.errors(), "Program failed\n" + message + "\n")
        self.assertNotIn("Start HTTP interface", gateway.output())
        self.assertNotIn("SNPP", gateway.output(), "no later interface is started")

    def test_a_privileged_port_refused_names_the_ways_out(self):
        if os.geteuid() != 0:
            self.skipTest("switching to the user nobody needs root")
        with open("/proc/sys/net/ipv4/ip_unprivileged_port_start") as f:
            if int(f.read()) <= 80:
                self.skipTest("this system lets every user bind port 80")
        os.chown(self.home.path, 65534, 65534)
        nobody = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        done = subprocess.run(nobody + [QARN, "--home", self.home.path, "--headless"], capture_output=True,
                              timeout=30)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode(), "Program failed\ncannot start HTTP interface on port 80: Permission "
                         "denied (a port below 1024 needs privilege: use a port of 1024 or more, or give the "
                         "program the CAP_NET_BIND_SERVICE capability)\n")

    def test_without_a_stored_port_the_listener_takes_port_80(self):
        if not private_network_prefix(self.home):
            self.skipTest("port 80 is used only inside a private network namespace")
        gateway = Gateway(self.home)
        self.addCleanup(gateway.stop)
        gateway.wait_output("Start HTTP interface on port 80")

    def test_a_connection_limit_of_zero_keeps_the_constructed_limit(self):
        self.home.config_set("HttpMaxConnect", 0)
        gateway, port = start_web_gateway(self.home)
        self.addCleanup(gateway.stop)
        # The limit stays at the constructed 100, so the site is served.
        head, _ = curl("http://127.0.0.1:%d/" % port)
        self.assertTrue(head.startswith("HTTP/1.0 200"), head)

if __name__ == "__main__":
    unittest.main()
