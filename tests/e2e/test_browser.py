"""The web site in a real browser (headless chromium through chromedriver): the frame set
shows the menu and the welcome page, and every menu link opens its page in the frame
"main". A screenshot of the site stays under the build directory."""

import base64
import os
import shutil
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common import utils
from selenium.webdriver.common.by import By

from qarnlib import Home, start_web_gateway, wait_for

ARTIFACTS = os.path.join(os.environ.get("QARN_BUILD", tempfile.gettempdir()), "test-artifacts")


class LoopbackService(Service):
    """chromedriver reached at 127.0.0.1: the tests never depend on the name "localhost"
    resolving (a minimal system may have no /etc/hosts)."""

    @property
    def service_url(self):
        return "http://127.0.0.1:%d" % self.port

    def is_connectable(self):
        return utils.is_connectable(self.port, "127.0.0.1")


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    flags = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--no-first-run", "--window-size=1000,700", "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # chromium refuses to start as root with its sandbox
    for flag in flags:
        options.add_argument(flag)
    return webdriver.Chrome(service=LoopbackService("/usr/bin/chromedriver"), options=options)


def give_credentials(browser, user, password):
    """Every request of the browser's current window carries these Basic credentials from now
    on (a headless browser cannot answer the setup page's challenge itself)."""
    token = base64.b64encode((user + ":" + password).encode()).decode()
    browser.execute_cdp_cmd("Network.enable", {})
    browser.execute_cdp_cmd("Network.setExtraHTTPHeaders", {"headers": {"Authorization": "Basic " + token}})


class Browser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.gateway, cls.port = start_web_gateway(cls.home)
        cls.profile = tempfile.mkdtemp(prefix="qarn-chromium-")
        cls.browser = start_browser(cls.profile)
        give_credentials(cls.browser, "admin", "qom")
        cls.base = "http://127.0.0.1:%d/" % cls.port

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        cls.gateway.stop()
        cls.home.remove()

    def frame_text(self, name):
        self.browser.switch_to.default_content()
        self.browser.switch_to.frame(name)
        return self.browser.find_element(By.TAG_NAME, "body").text

    def main_location(self):
        self.browser.switch_to.default_content()
        self.browser.switch_to.frame("main")
        return self.browser.execute_script("return location.href")

    def test_root_shows_the_menu_and_the_welcome_frames(self):
        self.browser.get(self.base)
        self.assertEqual(self.browser.title, "Harrowmede sms gateway")
        frames = self.browser.find_elements(By.TAG_NAME, "frame")
        self.assertEqual([f.get_attribute("name") for f in frames], ["menu", "main"])
        self.assertEqual(frames[0].size["width"], 150)
        menu = self.frame_text("menu")
        for link in ("Send message", "Server state", "Server setup", "About"):
            self.assertIn(link, menu)
        welcome = self.frame_text("main")
        self.assertIn("Welcome to Harrowmede sms gateway", welcome)
        self.assertIn("Up to 3 output GSM intrefaces", welcome)
        self.browser.switch_to.default_content()
        os.makedirs(ARTIFACTS, exist_ok=True)
        self.assertTrue(self.browser.save_screenshot(os.path.join(ARTIFACTS, "browser-site.png")))

    def test_each_menu_link_opens_in_the_main_frame(self):
        rows = [
            # link text, the main frame's address afterwards, a text of the page
            ("Send message", "send.htm", "Send sms message"),
            ("Server state", "state.htm?mode=1", "Message statistics"),
            ("Server setup", "setup.htm?mode=1", "Setup server options"),
            ("About", "about.htm", "Documentation"),
            ("Event log", "log.htm?mode=1", "newest first"),
            ("Help", "help.htm", "Sending over SNPP"),
        ]
        self.browser.get(self.base)
        for link, address, text in rows:
            with self.subTest(link):
                self.browser.switch_to.default_content()
                self.browser.switch_to.frame("menu")
                self.browser.find_element(By.LINK_TEXT, link).click()
                wait_for(lambda: self.main_location() == self.base + address, timeout=10,
                         what="the main frame at " + address)
                self.assertIn(text, self.frame_text("main"))
                self.browser.switch_to.default_content()
                self.assertEqual(self.browser.current_url, self.base, "the frame set stays")


if __name__ == "__main__":
    unittest.main()
