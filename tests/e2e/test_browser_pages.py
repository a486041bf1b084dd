"""Every page on a phone and on a desktop, in headless chromium: at 390x844 (emulated as a
phone, so a page without a viewport declaration is laid out 980 px wide) and at 1280x900 the
page is no wider than the window and no text is smaller than 14 CSS px; the frame set still
shows its two frames on the desktop. Screenshots stay under the build directory's artifacts."""

import os
import shutil
import tempfile
import unittest

from selenium.webdriver.common.by import By

from qarnlib import Gateway, Home, PhoneSim, wait_for
from test_browser import give_credentials, start_browser

ARTIFACTS = os.path.join(os.environ.get("QARN_BUILD", tempfile.gettempdir()), "artifacts")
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
        cls.home.config_set("GsmEn1", "True")
        cls.home.config_set("GsmPhoneType1", 1)
        cls.home.config_set("GsmPhonePrefix1", "7")
        cls.sim = PhoneSim(cls.home, port=1)
        cls.gateway = Gateway(cls.home)
        cls.gateway.wait_output("COM1: connect to phone SIEMENS S45")
        cls.profile = tempfile.mkdtemp(prefix="qarn-chromium-")
        cls.browser = start_browser(cls.profile)
        give_credentials(cls.browser, "admin", "qom")
        cls.base = "http://127.0.0.1:%d/" % cls.port
        os.makedirs(ARTIFACTS, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        cls.gateway.stop()
        cls.sim.stop()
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
