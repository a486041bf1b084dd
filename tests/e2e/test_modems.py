"""Today's modems through the running gateway, with qarn-phonesim on pseudo-terminals: routes
naming their devices by path (the pseudo-terminal's own /dev/pts path and a by-id-like link)
beside one naming a regular file, refused with the path and the reason; SIM
PINs right (and slow to become ready), wrong, missing and asking for the PUK; messages queued
before start-up waiting for the connect of a modem in text mode with a slow SIM; a generic
GSM 07.05 modem with unsolicited lines at random moments (seeded) while the queue submits and
the poller lists and deletes, its units decoded by python3-gammu; a modem that hangs, whose
port is opened again. The PIN is never shown."""

import os
import sqlite3
import time
import tty
import unittest
import urllib.parse
import urllib.request

import gammu

from qarnlib import Gateway, Home, PhoneSim, basic_credentials, http_body, http_exchange, run_qarn, wait_for

HOW_ARE_YOU = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07"
PIN = "135799"
STOPS = "; the route stops until its settings change"


class ModemCase(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)
        self.port, _ = self.home.use_free_ports()

    def route(self, n, prefix, **settings):
        self.home.config_set("GsmEn%d" % n, "True")
        self.home.config_set("GsmPhoneType%d" % n, 1)
        self.home.config_set("GsmPhonePrefix%d" % n, prefix)
        for name, value in settings.items():
            self.home.config_set("%s%d" % (name, n), value)

    def sim(self, port, *extra, link=None):
        sim = PhoneSim(self.home, port=port, extra=extra, link=link)
        self.addCleanup(sim.stop)
        return sim

    def gateway(self):
        gateway = Gateway(self.home)
        self.addCleanup(gateway.stop)
        return gateway

    def page(self, request):
        return http_body(http_exchange(self.port, request)).decode("utf-8", "replace")

    def post_send(self, number, text):
        body = urllib.parse.urlencode({"mode": "2", "p1": number, "p2": text}).encode()
        with urllib.request.urlopen("http://127.0.0.1:%d/send.htm" % self.port, data=body, timeout=60) as reply:
            return reply.read().decode("utf-8", "replace")


class DevicePaths(ModemCase):
    def test_routes_by_device_path(self):
        by_id = self.home.file("serial", "by-id", "usb-Maker_Modem_0123-if00-port0")
        os.makedirs(os.path.dirname(by_id))
        pts_sim = self.sim(1)
        link_sim = self.sim(2, link=by_id)
        pts = pts_sim.device()
        plain = self.home.file("not-a-modem")
        with open(plain, "w") as f:
            f.write("text\n")
        self.route(1, "71", GsmPortStr=pts + " baud=115200")
        self.route(2, "72", GsmPortStr=by_id + " baud=115200")
        self.route(3, "73", GsmPortStr=plain + " baud=115200")

        gateway = self.gateway()
        gateway.wait_output("Start GSM interface on serial port " + pts)
        gateway.wait_output("Start GSM interface on serial port " + by_id)
        gateway.wait_output("Can not start GSM interface on serial port %s: not a character device" % plain)
        gateway.wait_output(pts + ": connect to phone SIEMENS S45", 30)
        gateway.wait_output(by_id + ": connect to phone SIEMENS S45", 30)
        for number, sim, path in (("71001234567", pts_sim, pts), ("72001234567", link_sim, by_id)):
            self.assertIn("Message sent successfully", self.post_send(number, "by path"))
            self.assertEqual(len(sim.submitted()), 1, number)
            gateway.wait_output("Send SMS message from phone on serial port %s to phone %s" % (path, number))
        state = self.page(b"GET /state.htm?mode=1 HTTP/1.0\r\n\r\n")
        for path in (pts, by_id, plain):
            self.assertIn(path, state)
        self.assertNotIn("COM" + pts, state)


class SimPins(ModemCase):
    def test_right_slow_wrong_and_missing_pins(self):
        slow = self.sim(1, "--pin", PIN, "--sim-ready-after", "1500")
        wrong = self.sim(2, "--pin", PIN)
        missing = self.sim(3, "--pin", PIN)
        self.route(1, "71", GsmPin=PIN)
        self.route(2, "72", GsmPin="24680")
        self.route(3, "73")
        gateway = self.gateway()
        gateway.wait_output("COM1: connect to phone SIEMENS S45", 30)
        gateway.wait_output("COM2: SIM refused the PIN" + STOPS, 30)
        gateway.wait_output("COM3: SIM asks for a PIN and none is set" + STOPS, 30)
        self.assertIn("Message sent successfully", self.post_send("71001234567", "unlocked"))
        self.assertEqual(len(slow.submitted()), 1)
        self.assertNotIn("Message sent successfully", self.post_send("72001234567", "locked"))
        self.assertEqual(wrong.submitted(), [])

        state = self.page(b"GET /state.htm?mode=1 HTTP/1.0\r\n\r\n")
        self.assertIn('<span class="error">stopped: SIM refused the PIN</span>', state)
        self.assertIn('<span class="error">stopped: SIM asks for a PIN and none is set</span>', state)
        # The wrong PIN went to the SIM once, and a stopped route asks no more.
        self.assertEqual(wrong.output(), "wrong PIN 1\n")
        self.assertEqual(missing.output(), "")

        setup = self.page(b"GET /setup.htm HTTP/1.0\r\n" + basic_credentials("admin", "qom") + b"\r\n")
        self.assertIn('name="p160"', setup)
        shown = [state, setup, gateway.output(), gateway.errors()]
        for name in os.listdir(self.home.file("Log")):
            with open(self.home.file("Log", name), "rb") as f:
                shown.append(f.read().decode("cp1251", "replace"))
        status, listed, _ = run_qarn(self.home.path, "config", "list")
        shown.append(listed.decode())
        for text in shown:
            self.assertNotIn(PIN, text)
            self.assertNotIn("24680", text)
        self.assertIn("GsmPin1=(set)\n", listed.decode())

    def test_a_sim_asking_for_its_puk_is_left_alone(self):
        sim = self.sim(1, "--pin", PIN)
        line = os.open(sim.link, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(line)
        os.write(line, b'AT+CPIN="0000"\rAT+CPIN="0000"\rAT+CPIN="0000"\r')
        wait_for(lambda: sim.output().count("wrong PIN") == 3, 10, what="three wrong PINs")
        os.close(line)
        self.route(1, "71", GsmPin=PIN)
        gateway = self.gateway()
        gateway.wait_output("COM1: SIM asks for its PUK" + STOPS, 30)
        self.assertEqual(sim.output().count("wrong PIN"), 3)
        self.assertNotIn("connect to phone", gateway.output())

    def test_config_set_takes_only_pins_of_4_to_8_digits(self):
        for value in ("123", "123456789", "12a4", " 1234", "１２３４"):
            status, _, err = run_qarn(self.home.path, "config", "set", "GsmPin2", value)
            self.assertEqual(status, 1, value)
            self.assertIn(b"GsmPin2 takes 4 to 8 digits", err, value)
        for value, shown in (("1234", b"(set)\n"), ("12345678", b"(set)\n"), ("", b"\n")):
            self.assertEqual(run_qarn(self.home.path, "config", "set", "GsmPin2", value)[0], 0, value)
            self.assertEqual(run_qarn(self.home.path, "config", "get", "GsmPin2")[1], shown, value)


class GenericModem(ModemCase):
    def test_submits_lists_and_deletes_under_unsolicited_noise(self):
        modem = self.sim(1, "--modem", "generic", "--unsolicited", "5", "--seed", "7")
        old = self.sim(2)
        modem.store("m1", HOW_ARE_YOU)
        self.route(1, "71")
        self.route(2, "72")
        gateway = self.gateway()
        gateway.wait_output("COM1: connect to phone GENERIC USB MODEM", 30)
        gateway.wait_output("COM2: connect to phone SIEMENS S45", 30)
        count = 40
        ids = []
        for i in range(count):
            status, out, err = run_qarn(self.home.path, "send", "71%09d" % i, "noise %d" % i)
            self.assertEqual(status, 0, err)
            ids.append(int(out))
        wait_for(lambda: len(modem.submitted()) >= count, 60, what="%d submits" % count)
        wait_for(lambda: modem.stored() == [], 60, what="the stored messages read and deleted")
        received = [n for n in os.listdir(self.home.file("Msg")) if n.startswith("insms")]
        self.assertEqual(len(received), 1)
        texts = set()
        for unit in modem.submitted():
            self.assertTrue(unit.startswith("00"), unit)
            decoded = gammu.DecodePDU(bytes.fromhex(unit), SMSC=True)
            texts.add((decoded["Number"], decoded["Text"]))
        self.assertEqual(texts, {("71%09d" % i, "noise %d" % i) for i in range(count)})
        output = gateway.output()
        self.assertNotIn("error reading SMS message", output)
        self.assertNotIn("can not connect to phone", output)

        # The old family keeps its centre field 01 00, which the independent decoder refuses.
        self.assertIn("Message sent successfully", self.post_send("72001234567", "old"))
        self.assertTrue(old.submitted()[0].startswith("0100"))
        with self.assertRaises(gammu.GSMError):
            gammu.DecodePDU(bytes.fromhex(old.submitted()[0]), SMSC=True)

    def test_queued_messages_wait_for_the_connect(self):
        # A generic modem starts in text mode, its SIM locked for 1.5 s more: a submit before
        # the connect would be refused. Each message goes out at its first attempt.
        modem = self.sim(1, "--modem", "generic", "--pin", PIN, "--sim-ready-after", "1500")
        self.route(1, "71", GsmPin=PIN)
        for i in range(3):
            self.assertEqual(run_qarn(self.home.path, "send", "7100000000%d" % i, "early %d" % i)[0], 0)
        self.gateway()
        wait_for(lambda: len(modem.submitted()) == 3, 60, what="three submits")
        db = sqlite3.connect(self.home.file("Data", "qarn.db"))
        self.addCleanup(db.close)
        wait_for(lambda: db.execute("SELECT count(*) FROM messages WHERE state = 'sent'").fetchone()[0] == 3, 30,
                 what="three messages sent")
        self.assertEqual(db.execute("SELECT attempts FROM messages ORDER BY id").fetchall(), [(1,), (1,), (1,)])


class Hang(ModemCase):
    def test_a_hung_modem_is_opened_again(self):
        sim = self.sim(1, "--hang-after", "13")
        self.route(1, "71")
        self.home.config_set("PhoneHangLimit", 2)
        gateway = self.gateway()
        gateway.wait_output("COM1: connect to phone SIEMENS S45", 30)
        wait_for(lambda: "hung after" in sim.output(), 30, what="the simulator hung")
        hung = time.monotonic()
        reopened = "GSM interface on serial port COM1 opened again: 2 commands in a row unanswered"
        gateway.wait_output(reopened, 30)
        detected = time.monotonic() - hung
        wait_for(lambda: gateway.output().count("COM1: connect to phone SIEMENS S45") == 2, 30,
                 what="the phone connected again")
        recovered = time.monotonic() - hung
        self.assertIn("Message sent successfully", self.post_send("71001234567", "after the hang"))
        output = gateway.output()
        self.assertEqual(output.count(reopened), 1)
        self.assertNotIn("Lost GSM interface", output)
        print("hang: noticed and the port opened again after %.1f s, connected again after %.1f s"
              % (detected, recovered))


if __name__ == "__main__":
    unittest.main()
