"""Messages the API queued show on the messages page in headless chromium, with their
states: one the phone sent, one no route covers."""

import shutil
import tempfile
import unittest

from selenium.webdriver.common.by import By

from apilib import NUMBER, ApiGateway
from qarnlib import wait_for
from test_browser import give_credentials, start_browser


class ApiMessagesOnThePage(unittest.TestCase):
    def test_the_page_lists_what_the_api_queued(self):
        g = ApiGateway(self.addCleanup)
        made = g.api.post("/api/v1/messages", {"messages": [{"to": NUMBER, "text": "API goes out"},
                                                           {"to": "+15550000000", "text": "API waits"}]})
        sent_id = made.json()["messages"][0]["id"]
        wait_for(lambda: g.api.get("/api/v1/messages/%d" % sent_id).json()["state"] == "sent", 30, what="sent")
        profile = tempfile.mkdtemp(prefix="qarn-chromium-")
        self.addCleanup(shutil.rmtree, profile, True)
        browser = start_browser(profile)
        self.addCleanup(browser.quit)
        give_credentials(browser, "admin", "qom")
        browser.get("http://127.0.0.1:%d/messages.htm?mode=1" % g.port)
        rows = wait_for(lambda: [r.text for r in browser.find_elements(By.TAG_NAME, "tr")
                                 if "API goes out" in r.text or "API waits" in r.text] or None, 20, what="the rows")
        self.assertEqual(len(rows), 2, rows)
        self.assertIn("API waits", rows[0], "newest first")
        self.assertIn("queued", rows[0])
        self.assertIn("sent", rows[1])
        self.assertIn(NUMBER, rows[1])


if __name__ == "__main__":
    unittest.main()
