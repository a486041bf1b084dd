"""The desktop: tray icon, menus, main window and the start-up failure box on an X server of
the test's own with an XEmbed tray; open requests go to a recording xdg-open."""

import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

import threading
import urllib.parse
import urllib.request

from desktoplib import PICTURE_COLOURS, DesktopGateway, XServer
from qarnlib import QARN, Home, PhoneSim, stop_process, wait_for

CAPTION = "Qarn - www to sms gateway"


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


class DesktopCase(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="qarn-x-")
        self.x = XServer(self.workdir)
        self.x.start_tray()
        self.home = Home()
        self.gateway = None

    def tearDown(self):
        if self.gateway:
            self.gateway.stop()
        self.x.stop()
        self.home.remove()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def start(self):
        self.gateway = DesktopGateway(self.home, self.x)
        self.checked_opens = 0
        self.icon = self.x.wait_window(wm_class="qarn", inside="trayer", viewable=True)
        return self.gateway

    def icon_shows(self, picture):
        seen = []

        def shows():
            seen.append(self.x.main_colour(self.icon))
            return seen[-1] == PICTURE_COLOURS[picture]
        try:
            return wait_for(shows, 10, what="the tray picture " + picture)
        except AssertionError as failure:
            shown = [name for name, colour in PICTURE_COLOURS.items() if colour == seen[-1]]
            printed = b"".join(read_file(self.home.file(name))[-1500:] for name in ("stdout.txt", "stderr.txt"))
            raise AssertionError("%s; the icon shows %s %r; the gateway printed:\n%s" % (
                failure, shown, seen[-1], printed.decode(errors="replace"))) from None

    def tray_menu(self, *keys):
        """Right-clicks the tray icon and walks its pop-up menu with the keys."""
        width, height = self.x.size(self.icon)
        self.x.click_in(self.icon, width // 2, height // 2, button=3)
        wait_for(lambda: self.popup_open(), 10, what="the pop-up menu")
        time.sleep(0.3)  # mapped, and now taking the keyboard
        self.x.key(*keys)

    def popup_open(self):
        """A menu of the gateway is up: a window of its own, outside the tray, not the main one."""
        return any(cls == ("qarn", "qarn") and self.x.viewable(w) and self.x.size(w)[1] > 60
                   and "trayer" not in ancestors and w.get_wm_name() != CAPTION
                   for w, _, cls, ancestors in self.x.windows())

    def main_menu(self, *keys):
        """Clicks "  File  " on the window's menu bar and walks the menus with the keys."""
        self.x.click_in(self.window, 12, 8)
        wait_for(lambda: self.popup_open(), 10, what="the File menu")
        time.sleep(0.3)
        self.x.key(*keys)

    def show_state_tab(self, screenshot):
        """Double-clicks the tray icon, switches to the State tab and keeps a screenshot;
        returns the count of pure red pixels in it (a failed interface's label background)."""
        width, height = self.x.size(self.icon)
        self.x.click_in(self.icon, width // 2, height // 2, count=2)
        self.window = self.x.wait_window(name=CAPTION, viewable=True)
        time.sleep(0.3)
        self.x.chord("Control_L", "Tab")
        self.x.screenshot(self.window, screenshot)
        return self.x.colour_count(self.window, (255, 0, 0))

    def opened_next(self, pattern):
        """The next open request after those already checked matches the pattern."""
        self.checked_opens += 1
        target = self.gateway.wait_opened(self.checked_opens)[self.checked_opens - 1]
        self.assertRegex(target, "^" + pattern + "$")


class TrayAndWindowTest(DesktopCase):
    def test_tray_menus_window_and_close(self):
        http, _ = self.home.use_free_ports()
        self.home.config_set("SnppEn", "F")
        self.start()
        self.icon_shows("main")
        site = re.escape("http://127.0.0.1:%d" % http)
        tick = r"\?mode=1&tm=[0-9A-F]{8}"

        # The pop-up menu of the tray icon; separators are skipped by the arrow keys.
        self.tray_menu("Down", "Return")
        self.opened_next(site + "/state.htm" + tick)
        self.tray_menu("Down", "Down", "Return")
        self.opened_next(site + "/setup.htm" + tick)
        self.tray_menu("Down", "Down", "Down", "Return")
        self.opened_next(site + "/send.htm")

        # "Open monitor" shows the window, centred on the 1024 x 768 screen.
        self.tray_menu("Down", "Down", "Down", "Down", "Return")
        self.window = self.x.wait_window(name=CAPTION, viewable=True)
        self.assertEqual(self.x.size(self.window), (481, 250))
        left, top = self.x.origin(self.window)
        self.assertLessEqual(abs(left - (1024 - 481) // 2), 1)
        self.assertLessEqual(abs(top - (768 - 250) // 2), 1)

        events = self.x.screenshot(self.window, "desktop-events-tab.png")
        self.x.chord("Control_L", "Tab")  # the tab control's next tab
        state = self.x.screenshot(self.window, "desktop-state-tab.png")
        self.assertNotEqual(read_file(events), read_file(state), "the State tab is shown")
        self.assertEqual(self.x.colour_count(self.window, (255, 0, 0)), 0, "no label on red")

        # The main menu: File, View, SMS, Help; Right opens the next menu with its first item chosen.
        self.main_menu("Down", "Return")
        self.opened_next(site + "/setup.htm" + tick)
        self.main_menu("Down", "Down", "Return")
        self.opened_next(site)
        self.main_menu("Right", "Return")
        self.opened_next(site + "/state.htm" + tick)
        self.main_menu("Right", "Down", "Return")
        self.opened_next(re.escape(self.home.file("Log", "qarn.1.htm")))
        self.main_menu("Right", "Right", "Return")
        self.opened_next(site + "/send.htm")
        self.main_menu("Right", "Right", "Right", "Return")
        self.opened_next(site + "/help.htm")
        self.main_menu("Right", "Right", "Right", "Up", "Up", "Return")
        self.opened_next(site + "/help.htm#about")
        self.main_menu("Right", "Right", "Right", "Up", "Return")
        self.opened_next(site + "/help.htm#about")

        # Closing only hides the window: the server and its tray icon stay.
        self.x.close(self.window)
        wait_for(lambda: not self.x.viewable(self.window), 10, what="the window hidden")
        self.assertIsNone(self.gateway.proc.poll())
        self.assertTrue(self.x.viewable(self.icon))
        with socket.create_connection(("127.0.0.1", http), timeout=5):
            pass

        # A double-click on the tray icon shows it again.
        width, height = self.x.size(self.icon)
        self.x.click_in(self.icon, width // 2, height // 2, count=2)
        self.x.wait_window(name=CAPTION, viewable=True)

        # Exit, the last item of the pop-up menu, ends the process with status 0.
        self.tray_menu("Down", "Down", "Down", "Down", "Down", "Return")
        self.assertEqual(self.gateway.proc.wait(15), 0)


class RoutesTest(DesktopCase):
    def test_route_state_and_tray_during_a_send(self):
        http, _ = self.home.use_free_ports()
        self.home.config_set("SnppEn", "F")
        for route, prefix in ((1, "7"), (3, "8")):
            self.home.config_set("GsmEn%d" % route, "True")
            self.home.config_set("GsmPhoneType%d" % route, 1)
            self.home.config_set("GsmPhonePrefix%d" % route, prefix)
        sim = PhoneSim(self.home, port=1, slow=300)
        self.addCleanup(sim.stop)
        os.makedirs(self.home.file("dev", "COM3"))  # a port that cannot be opened
        self.start()
        log = self.home.file("Log", "qarn.1.htm")
        wait_for(lambda: b"connect to phone" in read_file(log), 30, what="route 1's phone connected")

        # Route 3 failed: its label shows on red ("GSM interface started at ports: COM1").
        self.assertGreater(self.show_state_tab("desktop-state-tab-routes.png"), 500)

        # The tray shows "phoneon" while the phone sends, then "main" again.
        body = urllib.parse.urlencode({"mode": "2", "p1": "+79021234567", "p2": "hello"}).encode()
        replies = []
        sender = threading.Thread(target=lambda: replies.append(urllib.request.urlopen(
            "http://127.0.0.1:%d/send.htm" % http, data=body, timeout=60).read()))
        sender.start()
        self.icon_shows("phoneon")
        sender.join(60)
        self.assertIn(b"Message sent successfully.", replies[0])
        self.icon_shows("main")
        self.assertEqual(len(sim.submitted()), 1)
        self.assertEqual(self.gateway.stop(), 0, "SIGTERM acts as Exit")


class RestartTest(DesktopCase):
    def test_sighup_restarts_in_place_with_a_new_tray_icon(self):
        http, _ = self.home.use_free_ports()
        self.home.config_set("SnppEn", "F")
        self.start()
        pid = self.gateway.proc.pid
        os.kill(pid, signal.SIGHUP)
        # The old image's X connection closes with the exec; the new one adds its icon after its wait.
        wait_for(lambda: self.x.find(wm_class="qarn", inside="trayer", viewable=True) is None, 15,
                 what="the old tray icon gone")
        self.icon = self.x.wait_window(wm_class="qarn", inside="trayer", viewable=True, timeout=30)
        self.icon_shows("main")
        self.assertIsNone(self.gateway.proc.poll(), "the same process goes on")
        with socket.create_connection(("127.0.0.1", http), timeout=5):
            pass


class FailedStartTest(DesktopCase):
    def test_error_box_and_tray_picture(self):
        holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        holder.bind(("0.0.0.0", 0))
        holder.listen(1)
        self.home.config_set("HttpPort", holder.getsockname()[1])
        self.home.config_set("SnppEn", "F")
        try:
            self.start()
            box = self.x.wait_window(name="Error", viewable=True)
            self.icon_shows("srverror")
            self.x.screenshot(box, "desktop-start-failed.png")
            self.assertIsNone(self.gateway.proc.poll(), "the box waits for the user")
            self.x.close(box)
            self.assertEqual(self.gateway.proc.wait(15), 1)
        finally:
            holder.close()


class HeadlessFallbackTest(unittest.TestCase):
    """A display that cannot be reached, or --headless with one: no window, events on standard output."""

    def run_headless(self, display, *args):
        home = Home()
        self.addCleanup(home.remove)
        home.use_free_ports()
        home.config_set("SnppEn", "F")
        env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        env["DISPLAY"] = display
        with open(home.file("out.txt"), "wb") as out, open(home.file("err.txt"), "wb") as err:
            proc = subprocess.Popen([QARN, "--home", home.path, *args], env=env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=err)
            try:
                wait_for(lambda: b"Load configuration from" in read_file(home.file("out.txt")), 15,
                         what="the event lines on standard output")
            finally:
                status = stop_process(proc)
        with open(home.file("err.txt"), "rb") as f:
            return status, f.read().decode()

    def test_unreachable_display(self):
        number = next(n for n in range(4000, 5000) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
        status, errors = self.run_headless(":%d" % number)
        self.assertEqual(status, 0)
        self.assertIn("cannot connect to display :%d, running headless" % number, errors)

    def test_headless_option_with_a_display(self):
        workdir = tempfile.mkdtemp(prefix="qarn-x-")
        self.addCleanup(shutil.rmtree, workdir, True)
        x = XServer(workdir)
        self.addCleanup(x.stop)
        status, errors = self.run_headless(x.name, "--headless")
        self.assertEqual(status, 0)
        self.assertEqual(errors, "")
        self.assertIsNone(x.find(wm_class="qarn"), "no window of the gateway")


if __name__ == "__main__":
    unittest.main()
