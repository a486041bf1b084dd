"""The gateway's paging service end to end: Debian's Net::SNPP client against the running
gateway, raw sessions for the greeting, the pager ID rules and the connection limit, and the
start-up reports for a started, a disabled and a blocked service. QARN-SANITIZE"""

import os
import socket
import subprocess
import unittest

from qarnlib import QARN, Gateway, Home, free_port, wait_for

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "snpp", "snpp_client.pl")


def version_text():
    return subprocess.run([QARN, "--version"], stdout=subprocess.PIPE, check=True).stdout.decode().strip()


def net_snpp(port, *args):
    done = subprocess.run(["perl", CLIENT, str(port), *args], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=120)
    return done.stdout.decode("utf-8", "replace")


def read_line(sock):
    data = b""
    while not data.endswith(b"\r\n"):
        byte = sock.recv(1)
        if not byte:
            break
        data += byte
    return data


class SnppGateway(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.snpp_port = free_port()
        self.home.config_set("HttpPort", free_port())
        self.home.config_set("SnppPort", self.snpp_port)
        self.gateway = None

    def tearDown(self):
        if self.gateway:
            self.gateway.stop()
        self.home.remove()

    def start(self, expected):
        self.gateway = Gateway(self.home)
        self.gateway.wait_output(expected)

    def test_net_snpp_login_and_a_number_without_route(self):
        self.start("Start SNPP interface on port %d" % self.snpp_port)
        self.assertTrue(net_snpp(self.snpp_port, "admin", "QOM", "7", "x").startswith(
            "login failed 550 Error, Invalid LoginID or Password\n"))
        self.assertEqual(net_snpp(self.snpp_port, "admin", "qom", "+79021234567", "Hello", "a", "b"),
                         "login ok 250 Login Accepted\n"
                         "send failed 550 Error, Invalid Pager ID\n"
                         "page failed 550 Error, Invalid Pager ID\n"
                         "data ok 250 Message OK\n"
                         "send failed 503 Error, Pager ID or Message Incomplete\n")
        with socket.create_connection(("127.0.0.1", self.snpp_port), timeout=10) as sock:
            self.assertEqual(read_line(sock),
                             ("220 Qarn %s - SNPP to SMS gateway  ready\r\n" % version_text()).encode())
            sock.sendall(b"LOGI admin qom\r\nPAGE 0x1F\r\nPAGE 79021234567\r\nQUIT\r\n")
            self.assertEqual(sock.makefile("rb").read(),
                             b"250 Login Accepted\r\n550 Error, Invalid Pager ID\r\n550 Error, Invalid Pager ID\r\n")

    def test_connection_limit(self):
        self.home.config_set("SnppMaxConnect", 1)
        self.start("Start SNPP interface on port %d" % self.snpp_port)
        with socket.create_connection(("127.0.0.1", self.snpp_port), timeout=10) as first:
            self.assertTrue(read_line(first).startswith(b"220 "))
            with socket.create_connection(("127.0.0.1", self.snpp_port), timeout=10) as second:
                self.assertEqual(second.recv(100), b"", "closed with no greeting")
        wait_for(lambda: self._greets(), 10, what="a greeting once the first client left")

    def _greets(self):
        with socket.create_connection(("127.0.0.1", self.snpp_port), timeout=10) as sock:
            return read_line(sock).startswith(b"220 ")

    def test_disabled_service(self):
        self.home.config_set("SnppEn", "F")
        self.start("SNPP interface on port %d disabled" % self.snpp_port)
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", self.snpp_port), timeout=5)

    def test_port_in_use_is_only_reported(self):
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as holder:
            holder.bind(("0.0.0.0", self.snpp_port))
            holder.listen(1)
            self.start("Cannot start SNPP interface on port %d" % self.snpp_port)
            self.assertIsNone(self.gateway.proc.poll(), "start-up goes on")


if __name__ == "__main__":
    unittest.main()
