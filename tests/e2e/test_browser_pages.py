"""Every page on a phone and on a desktop, in headless chromium: at 390x844 (emulated as a
phone, so a page without a viewport declaration is laid out 980 px wide) and at 1280x900 the
page is no wider than the window and no text is smaller than 14 CSS px; the frame set still
shows its two frames on the desktop. Screenshots stay under the build directory's artifacts."""

import glob
import html
import os
import re
import shutil
import tempfile
import threading
import time
import unittest
import urllib.parse
import urllib.request

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By

from qarnlib import Gateway, Home, PhoneSim, wait_for
from test_browser import give_credentials, start_browser

ARTIFACTS = os.path.join(os.environ.get("QARN_BUILD", tempfile.gettempdir()), "artifacts")
HOW_ARE_YOU = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07"
PHONE = (390, 844, True)
DESKTOP = (1280, 900, False)

PAGES = [
    # artifact name, address, a text of the page
    ("send", "send.htm", "Send sms message"),
    ("sent", "send.htm?mode=2&p1=%2B79021234567&p2=Hi", "Message sent successfully."),
    ("not-sent", "send.htm?mode=2&p1=&p2=Hi", "Message was not sent."),
    ("state", "state.htm?mode=1", "Message statistics"),
    ("setup", "setup.htm?mode=1", "Setup server options"),
    ("about", "about.htm", "About"),
    ("welcome", "welcome.htm", "Main features:"),
    ("menu", "menu.htm", "Send message"),
    ("help", "help.htm", "Attaching a phone or modem"),
    ("log", "log.htm?mode=1", "newest first"),
    ("messages", "messages.htm?mode=1", "messages, newest first"),
]

# The smallest computed font size of any element that shows text of its own.
SMALLEST_TEXT = """
let smallest = 1000;
for (const e of document.body.querySelectorAll('*')) {
  const own = [...e.childNodes].some(n => n.nodeType === 3 && n.textContent.trim() !== '');
  const shown = e.getClientRects().length > 0;
  if ((own || ['INPUT', 'SELECT', 'TEXTAREA'].includes(e.tagName)) && shown)
    smallest = Math.min(smallest, parseFloat(getComputedStyle(e).fontSize));
}
return smallest;
"""


class PagesOnEveryScreen(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.port, _ = cls.home.use_free_ports()
        for route, prefix in ((1, "7"), (2, "8")):
            for name, value in (("GsmEn", "True"), ("GsmPhoneType", 1), ("GsmPhonePrefix", prefix)):
                cls.home.config_set(name + str(route), value)
        # Route 2's silent phone stays a route (a hung phone is none), so its sends wait and show "Sending…".
        cls.home.config_set("PhoneHangLimit", 0)
        cls.sims = [PhoneSim(cls.home, port=1), PhoneSim(cls.home, port=2, silent=True)]
        cls.gateway = Gateway(cls.home)
        cls.gateway.wait_output("COM1: connect to phone SIEMENS S45")
        # A send through route 2's silent phone takes seconds: it runs while the other tests do.
        cls.silent_send = threading.Thread(target=cls.send, args=("+89021234567",))
        cls.silent_send.start()
        cls.profile = tempfile.mkdtemp(prefix="qarn-chromium-")
        cls.browser = start_browser(cls.profile)
        give_credentials(cls.browser, "admin", "qom")
        cls.base = "http://127.0.0.1:%d/" % cls.port
        os.makedirs(ARTIFACTS, exist_ok=True)

    @classmethod
    def send(cls, number):
        address = "http://127.0.0.1:%d/send.htm?mode=2&p1=%s&p2=Hi" % (cls.port, urllib.parse.quote(number))
        with urllib.request.urlopen(address, timeout=90) as reply:
            reply.read()

    @classmethod
    def tearDownClass(cls):
        cls.silent_send.join()
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        cls.gateway.stop()
        for sim in cls.sims:
            sim.stop()
        cls.home.remove()

    def use_screen(self, screen):
        width, height, mobile = screen
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        return width

    def shot(self, name, width):
        self.assertTrue(self.browser.save_screenshot(os.path.join(ARTIFACTS, "page-%s-%d.png" % (name, width))))

    def test_every_page_fits_the_window_with_readable_text(self):
        for screen in (PHONE, DESKTOP):
            width = self.use_screen(screen)
            for name, address, text in PAGES:
                with self.subTest(page=name, width=width):
                    self.browser.get(self.base + address)
                    self.assertIn(text, self.browser.find_element(By.TAG_NAME, "body").text)
                    self.assertEqual(self.browser.execute_script("return window.innerWidth"), width)
                    # The page is as wide as the window less a desktop's scroll bar.
                    self.assertEqual(self.browser.execute_script(
                        "const e = document.documentElement; return e.scrollWidth - e.clientWidth"), 0)
                    self.assertGreaterEqual(self.browser.execute_script(SMALLEST_TEXT), 14)
                    self.shot(name, width)

    def test_help_is_reached_from_the_menu_and_the_about_page(self):
        self.use_screen(DESKTOP)
        self.browser.get(self.base)
        self.browser.switch_to.frame("menu")
        self.browser.find_element(By.LINK_TEXT, "Help").click()
        self.browser.switch_to.default_content()
        self.browser.switch_to.frame("main")
        wait_for(lambda: self.browser.execute_script("return location.href") == self.base + "help.htm",
                 timeout=10, what="the help page in the main frame")
        sections = [e.get_attribute("id") for e in self.browser.find_elements(By.CSS_SELECTOR, "h2[id]")]
        self.assertEqual(sections, ["send", "curl", "snpp", "limits", "modem", "received", "files", "about"])
        for target in self.browser.find_elements(By.CSS_SELECTOR, "ul a[href^='#']"):
            self.assertIn(target.get_attribute("href").split("#")[1], sections)
        self.browser.get(self.base + "about.htm")
        links = {a.text: a.get_attribute("href") for a in self.browser.find_elements(By.TAG_NAME, "a")}
        self.assertEqual(links, {"Qarn user manual": self.base + "help.htm",
                                 "qarn.example.org": self.base + "help.htm#about",
                                 "support@qarn.example.org": self.base + "help.htm#about"})

    def state_rows(self):
        """The route table of the state page: option -> the cells of routes 1 to 3."""
        table = self.browser.find_elements(By.CSS_SELECTOR, "table.state")[1]
        rows = {}
        for tr in table.find_elements(By.TAG_NAME, "tr")[1:]:
            cells = [td.text for td in tr.find_elements(By.TAG_NAME, "td")]
            rows[cells[0]] = cells[1:]
        return rows

    def assert_moment(self, cell):
        """cell begins with a moment of the last few minutes: "25.12.2026 17:03:10"."""
        moment = time.mktime(time.strptime(cell[:19], "%d.%m.%Y %H:%M:%S"))
        self.assertLess(abs(moment - time.time()), 300, cell)

    def test_state_page_tells_what_each_route_did(self):
        self.use_screen(DESKTOP)
        self.send("+79021234567")
        self.silent_send.join()
        self.sims[0].store("m.hex", HOW_ARE_YOU)
        wait_for(lambda: any(n.startswith("insms") for n in os.listdir(self.home.file("Msg"))), timeout=30,
                 what="the received message's file")

        def answered():
            self.browser.get(self.base + "state.htm?mode=1")
            return self.state_rows()["Active"][1] == "no answer from the phone"
        wait_for(answered, timeout=30, what="route 2 without an answer")
        rows = self.state_rows()
        self.assertEqual(rows["Active"], ["started", "no answer from the phone", "disabled"])
        for option in ("Last sent", "Last received"):
            self.assert_moment(rows[option][0])
            self.assertEqual(rows[option][1:], ["never", "never"])
        self.assert_moment(rows["Last error"][1])
        self.assertRegex(rows["Last error"][1], "send: no link|can not connect to phone")
        self.assertEqual(rows["Last error"][2], "never")

        link = self.browser.find_element(By.ID, "refresh")
        self.assertEqual(link.text, "Refresh every 10 s")
        link.click()
        wait_for(lambda: self.browser.find_element(By.ID, "refresh").text == "Stop refreshing", timeout=10,
                 what="the refreshing page")
        self.browser.execute_script("window.qarnMark = 1")
        wait_for(lambda: self.browser.execute_script("return window.qarnMark") is None, timeout=30,
                 what="the page reloading itself")
        self.browser.find_element(By.ID, "refresh").click()
        wait_for(lambda: self.browser.find_element(By.ID, "refresh").text == "Refresh every 10 s", timeout=10,
                 what="refreshing turned off")

    def test_log_page_shows_the_current_file_newest_first_in_its_colours(self):
        self.use_screen(DESKTOP)
        self.send("+79021234567")
        self.browser.get(self.base + "state.htm?mode=1")
        self.browser.find_element(By.LINK_TEXT, "Event log").click()
        wait_for(lambda: "newest first" in self.browser.find_element(By.TAG_NAME, "body").text, timeout=10,
                 what="the log page")
        log = max(glob.glob(self.home.file("Log", "qarn.*.htm")), key=lambda n: int(n.split(".")[-2]))
        with open(log, encoding="cp1251") as f:
            written = re.findall(r'<td><font size=1 color="(\w{6})">([^<]*)</font></td></tr>', f.read())
        def words(text):  # the browser's text collapses blanks
            return " ".join(html.unescape(text).split())
        cells = [r.find_elements(By.TAG_NAME, "td")[2] for r in
                 self.browser.find_elements(By.CSS_SELECTOR, "table.log tr")[1:]]
        shown = [words(cell.text) for cell in cells]
        newest_first = list(reversed(written))
        # Rows written after the page was made (its own request) come before the page's first.
        start = [words(text) for _, text in newest_first].index(shown[0])
        expected = newest_first[start:start + len(shown)]
        self.assertGreater(len(shown), 5)
        self.assertEqual(shown, [words(text) for _, text in expected])
        for cell, (color, _) in zip(cells, expected):
            rgb = "rgba(%d, %d, %d, 1)" % tuple(int(color[k:k + 2], 16) for k in (0, 2, 4))
            self.assertEqual(cell.value_of_css_property("color"), rgb)
        self.assertIn("Создан файл регистрации", "".join(text for _, text in written))

    def test_send_form_counts_the_parts_the_gateway_makes(self):
        self.use_screen(DESKTOP)
        self.browser.get(self.base + "send.htm")
        pair = "\U0001F44D"
        rows = [
            # name, text (the address adds 14 characters)
            ("140 ASCII", "a" * 126),
            ("141 ASCII", "a" * 127),
            ("a line break is CR LF", "a" * 125 + "\n"),
            ("outside the 7-bit alphabet", "[]{}~^\\|" * 16),
            ("65 Cyrillic", "\u0416" * 51),
            ("66 Cyrillic", "\u0416" * 52),
            ("an emoji", "Hi \U0001F600"),
            ("a pair at a part's end moves whole", "ab" + pair * 57),
            ("pairs only", pair * 70),
        ]
        for name, text in rows:
            with self.subTest(name):
                self.set_text(text)
                count = self.browser.find_element(By.ID, "count")
                wait_for(lambda: count.get_attribute("data-parts") is not None, timeout=10, what="the count")
                body = urllib.parse.urlencode({"p1": "+79021234567", "p2": text.replace("\n", "\r\n")}).encode()
                with urllib.request.urlopen(self.base + "send.htm", data=body, timeout=60) as reply:
                    parts = re.search(r"sms parts: (\d+)", reply.read().decode()).group(1)
                self.assertEqual(count.get_attribute("data-parts"), parts)
                self.assertIn(" SMS part", count.text)
                self.assertIn(" of 1024 bytes", count.text)
        self.set_text("a[]{}~^\\|")
        self.assertIn("; [ ] { } ~ ^ \\ | arrive as ?", self.browser.find_element(By.ID, "count").text)

        # The result window says "Sending…" at once and the result when it comes.
        self.set_text("Hi")
        self.browser.find_element(By.ID, "p1").send_keys("+89021234567")  # route 2, a silent phone
        main = self.browser.current_window_handle
        self.browser.find_element(By.CSS_SELECTOR, "input[type=submit]").click()
        wait_for(lambda: len(self.browser.window_handles) == 2, timeout=10, what="the result window")
        self.browser.switch_to.window([h for h in self.browser.window_handles if h != main][0])
        self.assertEqual(self.browser.find_element(By.TAG_NAME, "body").text, "Sending\u2026")
        wait_for(lambda: "Message was not sent." in self.body_text(), timeout=60, what="the result")
        self.browser.close()
        self.browser.switch_to.window(main)

    def body_text(self):
        """The page's text; empty while the window is between two documents and has no body."""
        try:
            return self.browser.find_element(By.TAG_NAME, "body").text
        except WebDriverException:  # no body, a stale one, or a node of the document that went
            return ""

    def set_text(self, text):
        self.browser.execute_script(
            "const area = document.getElementById('p2'); area.value = arguments[0];"
            "area.dispatchEvent(new Event('input'));", text)

    def test_frame_set_on_the_desktop(self):
        width = self.use_screen(DESKTOP)
        self.browser.get(self.base)
        frames = self.browser.find_elements(By.TAG_NAME, "frame")
        self.assertEqual([f.get_attribute("name") for f in frames], ["menu", "main"])
        self.assertEqual(frames[0].size["width"], 150)
        self.assertEqual(frames[1].size["width"], width - 150)
        self.browser.switch_to.frame("main")
        self.assertIn("Main features:", self.browser.find_element(By.TAG_NAME, "body").text)
        self.assertGreaterEqual(self.browser.execute_script(SMALLEST_TEXT), 14)
        self.browser.switch_to.default_content()
        self.shot("frameset", width)


if __name__ == "__main__":
    unittest.main()
