"""The administrator pages in a real browser (headless chromium through chromedriver) with
Basic credentials given through the DevTools protocol: the menu's state and setup links show
filled pages, and a save through the real form answers in its pop-up window and restarts the
gateway on the port typed into the form."""

import os
import shutil
import tempfile
import unittest

from selenium.webdriver.common.by import By

from qarnlib import Home, free_port, run_qarn, start_web_gateway, wait_for
from test_browser import ARTIFACTS, give_credentials, start_browser


class AdministratorInBrowser(unittest.TestCase):
    # Settings with a quote, markup and line breaks, which the form must carry unchanged.
    PORT_MODE = 'COM2 "x"<y>'
    PREFIXES = "\r\n7903\r\n7904"

    def setUp(self):
        self.home = Home()
        self.home.config_set("GsmPortStr2", self.PORT_MODE)
        self.home.config_set("GsmPhonePrefix2", self.PREFIXES)
        self.gateway, self.port = start_web_gateway(self.home)
        self.profile = tempfile.mkdtemp(prefix="qarn-chromium-")
        self.browser = start_browser(self.profile)
        give_credentials(self.browser, "admin", "qom")
        self.base = "http://127.0.0.1:%d/" % self.port

    def tearDown(self):
        self.browser.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        self.gateway.stop()
        self.home.remove()

    def open_from_menu(self, link, address):
        self.browser.get(self.base)
        self.browser.switch_to.frame("menu")
        self.browser.find_element(By.LINK_TEXT, link).click()
        self.browser.switch_to.default_content()
        self.browser.switch_to.frame("main")
        wait_for(lambda: self.browser.execute_script("return location.href") == self.base + address,
                 timeout=10, what="the main frame at " + address)
        return self.browser.find_element(By.TAG_NAME, "body").text

    def field(self, name):
        return self.browser.find_element(By.NAME, name)

    def test_menu_links_show_the_filled_state_and_setup_pages(self):
        state = self.open_from_menu("Server state", "state.htm?mode=1")
        for text in ("Server state", "Server version 1.0.0.1", "Active started started",
                     "TCP/IP port %d" % self.port, "Active disabled disabled disabled",
                     "Sent messages: min/hour/day (total) 0 / 0 / 0 (0)"):
            self.assertIn(text, state)
        self.assertNotIn("#includevar", state)

        setup = self.open_from_menu("Server setup", "setup.htm?mode=1")
        self.assertIn("Setup server options", setup)
        self.assertEqual(self.field("p11").get_attribute("value"), str(self.port))
        self.assertEqual(self.field("p61").get_attribute("value"), "admin")
        self.assertEqual(self.field("p62").get_attribute("value"), "")
        self.assertEqual(self.field("p62").get_attribute("type"), "password")
        self.assertTrue(self.field("p20").is_selected())
        self.assertEqual(self.field("p150").get_attribute("value"), "1")
        self.assertEqual(self.field("p121").get_attribute("value"), self.PORT_MODE)
        self.assertEqual(self.field("p141").get_attribute("value"), self.PREFIXES.replace("\r\n", "\n"))
        self.browser.switch_to.default_content()
        os.makedirs(ARTIFACTS, exist_ok=True)
        self.assertTrue(self.browser.save_screenshot(os.path.join(ARTIFACTS, "browser-setup.png")))

    def test_save_through_the_form_restarts_on_the_new_port(self):
        self.open_from_menu("Server setup", "setup.htm?mode=1")
        main = self.browser.current_window_handle
        # A window the page opens has no DevTools session of its own, so the result window is
        # opened first under the name the form posts into and given the credentials; the
        # form's own onsubmit then finds it by that name.
        self.browser.execute_script("window.open('', 'result', 'width=300,height=200')")
        result = next(h for h in self.browser.window_handles if h != main)
        self.browser.switch_to.window(result)
        give_credentials(self.browser, "admin", "qom")
        self.browser.switch_to.window(main)
        self.browser.switch_to.frame("main")

        new_port = free_port()
        self.field("p11").clear()
        self.field("p11").send_keys(str(new_port))
        self.field("p140").send_keys("7902, 7910")
        self.browser.find_element(By.CSS_SELECTOR, "input[type=submit]").click()

        self.browser.switch_to.window(result)
        wait_for(lambda: "Server restarting..." in self.browser.find_element(By.TAG_NAME, "body").text,
                 timeout=10, what="the result window")
        self.assertIn("Changes saved.", self.browser.find_element(By.TAG_NAME, "body").text)
        self.assertEqual(len(self.browser.window_handles), 2, "the form posts into the one result window")
        self.gateway.wait_output("Start HTTP interface on port %d" % new_port, timeout=30)

        self.browser.switch_to.window(main)
        self.base = "http://127.0.0.1:%d/" % new_port
        self.open_from_menu("Server setup", "setup.htm?mode=1")
        self.assertEqual(self.field("p11").get_attribute("value"), str(new_port))
        self.assertEqual(self.field("p140").get_attribute("value"), "7902, 7910")
        status, out, _ = run_qarn(self.home.path, "config", "get", "GsmPortStr2")
        self.assertEqual(out, self.PORT_MODE.encode() + b"\n", "a quote and markup survive the save")
        status, out, _ = run_qarn(self.home.path, "config", "get", "GsmPhonePrefix2")
        self.assertEqual(out, self.PREFIXES.encode() + b"\n", "so does a leading line break")


if __name__ == "__main__":
    unittest.main()
