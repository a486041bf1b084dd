"""The send form filled and submitted in headless chromium: the reply opens in the window
"result" and the Cyrillic text reaches the simulated phone."""

import shutil
import tempfile
import unittest

import gammu
from selenium.webdriver.common.by import By

from qarnlib import Gateway, Home, PhoneSim, wait_for
from test_browser import start_browser


class SendForm(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.port, _ = cls.home.use_free_ports()
        cls.home.config_set("GsmEn1", "True")
        cls.home.config_set("GsmPhoneType1", 1)
        cls.home.config_set("GsmPhonePrefix1", "7")
        cls.home.config_set("GsmSmsc1", "+79168999100")  # the oracle reads no empty centre field
        cls.sim = PhoneSim(cls.home, port=1)
        cls.gateway = Gateway(cls.home)
        cls.gateway.wait_output("COM1: connect to phone SIEMENS S45")
        cls.profile = tempfile.mkdtemp(prefix="qarn-chromium-")
        cls.browser = start_browser(cls.profile)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        cls.gateway.stop()
        cls.sim.stop()
        cls.home.remove()

    def submit(self, number, text):
        b = self.browser
        b.switch_to.window(b.window_handles[0])
        b.get("http://127.0.0.1:%d/send.htm" % self.port)
        b.find_element(By.NAME, "p1").send_keys(number)
        b.find_element(By.NAME, "p2").send_keys(text)
        b.find_element(By.CSS_SELECTOR, "input[type=submit]").click()
        wait_for(lambda: len(b.window_handles) > 1, 15, what="the result window")
        b.switch_to.window(b.window_handles[-1])
        wait_for(lambda: "Message" in b.find_element(By.TAG_NAME, "body").text, 15, what="the result page")
        page = b.page_source
        b.close()
        return page

    def test_cyrillic_text_is_sent_and_the_result_window_shows_it(self):
        before = len(self.sim.submitted())
        page = self.submit("+79021234567", "Привет <b>")
        self.assertIn("Message sent successfully.", page)
        self.assertIn("phone: +79021234567<br>text: Привет &lt;b&gt;  ip:127.0.0.1<br>sms parts: 1", page)
        units = self.sim.submitted()[before:]
        self.assertEqual(len(units), 1)
        sms = gammu.DecodePDU(bytes.fromhex(units[0]), SMSC=True)
        self.assertEqual(sms["Text"], "Привет <b>  ip:127.0.0.1")
        self.assertEqual(sms["Coding"], "Unicode_No_Compression")

    def test_no_route_shows_the_error_window(self):
        page = self.submit("+89021234567", "x")
        self.assertIn("Error!", page)
        self.assertIn("Cause: Can not find suitable active GSM interface to send SMS message to phone number "
                      "+89021234567", page)


if __name__ == "__main__":
    unittest.main()
