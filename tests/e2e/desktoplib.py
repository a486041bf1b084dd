"""Fixtures of the desktop tests: an X server (Xvfb) of their own with a small XEmbed tray
(trayer), the gateway on it with a recording xdg-open first on PATH, and what a person does
and sees there: clicks and keys through XTEST, windows found by name and class, pixels read
from a window. Nothing here needs a window manager."""

import collections
import os
import select
import shutil
import stat
import subprocess
import tempfile
import time

import Xlib.error
from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

from qarnlib import QARN, stop_process, wait_for

ARTIFACTS = os.path.join(os.environ.get("QARN_BUILD", tempfile.gettempdir()), "artifacts")

# The tray pictures' main colours (the gateway paints them).
PICTURE_COLOURS = {"main": (0x1E, 0x5A, 0xC8), "phoneon": (0x18, 0xA0, 0x30), "srverror": (0xD0, 0x18, 0x18)}


class XServer:
    """Xvfb on a display number it picks itself, with a tray once start_tray is called."""

    def __init__(self, workdir):
        self.workdir = workdir
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(workdir, "xvfb.log"), "wb")
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=self.log)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                raise AssertionError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.display = display.Display(self.name)
        self.root = self.display.screen().root
        self.tray = None

    def start_tray(self):
        """trayer at the top right; returns once it owns the tray selection."""
        self.tray_log = open(os.path.join(self.workdir, "trayer.log"), "wb")
        self.tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                      "--width", "120", "--height", "32", "--transparent", "false",
                                      "--tint", "0xffffff", "--SetDockType", "false", "--expand", "false"],
                                     env=self.env(), stdin=subprocess.DEVNULL, stdout=self.tray_log,
                                     stderr=self.tray_log)
        selection = self.display.intern_atom("_NET_SYSTEM_TRAY_S0")
        wait_for(lambda: self.display.get_selection_owner(selection) != X.NONE, 20, what="the tray")

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["DISPLAY"] = self.name
        env.update(extra)
        return env

    def stop(self):
        self.display.close()
        if self.tray:
            stop_process(self.tray)
            self.tray_log.close()
        stop_process(self.proc)
        self.log.close()

    # Windows.

    def windows(self):
        """(window, name, class, classes of its ancestors) of every window, depth first."""
        found = []

        def walk(window, ancestor_classes):
            try:
                children = window.query_tree().children
            except Xlib.error.XError:  # a window that went away meanwhile
                return
            for child in children:
                try:
                    name = child.get_wm_name() or ""
                    wm_class = tuple(child.get_wm_class() or ())
                except Xlib.error.XError:
                    continue
                found.append((child, name, wm_class, ancestor_classes))
                walk(child, ancestor_classes + wm_class)
        walk(self.root, ())
        return found

    def find(self, name=None, wm_class=None, inside=None, viewable=False):
        for window, window_name, window_class, ancestors in self.windows():
            if name is not None and window_name != name:
                continue
            if wm_class is not None and wm_class not in window_class:
                continue
            if inside is not None and inside not in ancestors:
                continue
            if viewable and not self.viewable(window):
                continue
            return window
        return None

    def wait_window(self, timeout=20, **criteria):
        return wait_for(lambda: self.find(**criteria), timeout, what="window %r" % (criteria,))

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except Xlib.error.XError:
            return False

    def origin(self, window):
        """The window's top-left corner on the screen."""
        at = window.translate_coords(self.root, 0, 0)
        return -at.x, -at.y

    def size(self, window):
        geometry = window.get_geometry()
        return geometry.width, geometry.height

    def colours(self, window):
        """How many of the window's pixels show each colour, keyed by (r, g, b)."""
        width, height = self.size(window)
        raw = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data
        counts = collections.Counter(raw[i:i + 3] for i in range(0, len(raw), 4))
        return {(pixel[2], pixel[1], pixel[0]): count for pixel, count in counts.items()}

    def main_colour(self, window):
        """The colour most of the window's pixels show, as (r, g, b)."""
        counts = self.colours(window)
        return max(counts, key=counts.get)

    def colour_count(self, window, colour):
        return self.colours(window).get(colour, 0)

    def screenshot(self, window, name):
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, name)
        subprocess.run(["import", "-window", hex(window.id), path], env=self.env(), check=True, timeout=30)
        return path

    def close(self, window):
        """What a window manager's close button sends: WM_DELETE_WINDOW."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [self.display.intern_atom("WM_DELETE_WINDOW"),
                                                        X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        self.display.flush()

    # Input.

    def click(self, x, y, button=1, count=1):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self.display.sync()
        time.sleep(0.1)
        for _ in range(count):
            xtest.fake_input(self.display, X.ButtonPress, button)
            xtest.fake_input(self.display, X.ButtonRelease, button)
            self.display.sync()
            time.sleep(0.08)

    def click_in(self, window, x, y, button=1, count=1):
        left, top = self.origin(window)
        self.click(left + x, top + y, button, count)

    def chord(self, *names):
        """Presses the keys together and releases them in reverse ("Control_L", "Tab")."""
        codes = [self.display.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()
        time.sleep(0.3)

    def key(self, *names):
        """Presses and releases each key in turn ("Down", "Return", "Right")."""
        for name in names:
            code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
            xtest.fake_input(self.display, X.KeyPress, code)
            xtest.fake_input(self.display, X.KeyRelease, code)
            self.display.sync()
            time.sleep(0.15)


class DesktopGateway:
    """The gateway shown on an X server, with xdg-open replaced by a recorder of its arguments."""

    def __init__(self, home, xserver, extra_args=()):
        self.home = home
        bin_dir = home.file("bin")
        os.makedirs(bin_dir, exist_ok=True)
        self.open_log = home.file("opened.txt")
        recorder = os.path.join(bin_dir, "xdg-open")
        with open(recorder, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' % self.open_log)
        os.chmod(recorder, stat.S_IRWXU)
        runtime = home.file("runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = xserver.env(PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""), XDG_RUNTIME_DIR=runtime)
        self.out = open(home.file("stdout.txt"), "wb")
        self.err = open(home.file("stderr.txt"), "wb")
        self.proc = subprocess.Popen([QARN, "--home", home.path, *extra_args], env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=self.err)

    def opened(self):
        try:
            with open(self.open_log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_opened(self, count, timeout=10):
        return wait_for(lambda: len(self.opened()) >= count and self.opened(), timeout,
                        what="%d open requests" % count)

    def stop(self):
        status = stop_process(self.proc)
        self.out.close()
        self.err.close()
        return status


def have_desktop_tools():
    return all(shutil.which(tool) for tool in ("Xvfb", "trayer", "import"))
