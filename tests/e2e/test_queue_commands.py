"""The message store from the command line: send, messages, message, their refusals and exit
codes, and a store that stops start-up. QARN-SANITIZE"""

import os
import sqlite3
import unittest

from qarnlib import Home, run_qarn


class QueueCommands(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)

    def qarn(self, *args):
        status, out, err = run_qarn(self.home.path, *args)
        return status, out.decode("utf-8"), err.decode("utf-8")

    def test_send_queues_and_the_lists_show_it(self):
        status, out, err = self.qarn("send", "--priority", "3", "--report", " +79021234567\t", "Привет 😀\nline")
        self.assertEqual((status, err), (0, ""))
        first = int(out)
        status, out, _ = self.qarn("send", "--", "79101234567", "-dash")
        second = int(out)
        self.assertEqual(second, first + 1)

        status, out, _ = self.qarn("messages")
        self.assertEqual(status, 0)
        rows = [line.split("\t") for line in out.splitlines()]
        self.assertEqual([r[0] for r in rows], [str(second), str(first)], "newest first")
        self.assertEqual(rows[1][1:3], ["queued", "+79021234567"])
        self.assertEqual(rows[1][6], "Привет 😀\\nline")
        self.assertRegex(rows[1][3], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\dZ$")
        self.assertEqual(self.qarn("messages", "--limit", "1")[1].count("\n"), 1)
        self.assertEqual(self.qarn("messages", "--state", "sent")[:2], (0, ""))

        status, out, _ = self.qarn("message", str(first))
        self.assertEqual(status, 0)
        for line in ("number: +79021234567", "state: queued", "priority: 3", "report: yes", "attempts: 0"):
            self.assertIn(line + "\n", out)
        db = sqlite3.connect(self.home.file("Data", "qarn.db"))
        self.assertEqual(db.execute("SELECT text FROM messages WHERE id = ?", (first,)).fetchone()[0],
                         "Привет 😀\nline")
        db.close()

    def test_what_the_send_page_refuses_is_refused_with_its_reason(self):
        cases = [
            ("", "+79021234567", "Empty message text"),
            ("x" * 1025, "+79021234567", "Message text too large"),
            ("hi", " \t", "Empty phone number"),
            ("hi", "123456789012345678901", "Phone number too large: 123456789012345678901"),
            ("hi", "+7 902", "Invalid phone number: +7 902"),
            ("hi", "0", "Invalid phone number: 0"),
        ]
        for text, number, reason in cases:
            with self.subTest(reason):
                self.assertEqual(self.qarn("send", "--", number, text), (1, "", "qarn: " + reason + "\n"))
        self.assertEqual(self.qarn("messages")[1], "", "nothing was queued")

    def test_usage_errors_and_unknown_ids(self):
        for args in (["send", "+7902"], ["send", "--priority", "high", "+7902", "x"], ["send", "--state", "x"],
                     ["messages", "--state", "lost"], ["messages", "--limit", "0"], ["messages", "extra"],
                     ["message"], ["message", "abc"], ["message", "--limit", "1"]):
            with self.subTest(args):
                status, out, err = self.qarn(*args)
                self.assertEqual((status, out), (2, ""))
                self.assertIn("Try 'qarn --help'.", err)
        self.assertEqual(self.qarn("message", "7"), (1, "", "qarn: no message 7\n"))


class StoreAtStartup(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.remove)
        os.mkdir(self.home.file("Data"))

    def fail_start(self):
        status, out, err = run_qarn(self.home.path, "--headless")
        self.assertEqual(status, 1)
        self.assertNotIn("HTTP", out.decode("utf-8"), "no listener starts after the store failed")
        return err.decode("utf-8")

    def test_a_store_that_cannot_be_opened_stops_start_up_with_its_path_and_reason(self):
        path = self.home.file("Data", "qarn.db")
        os.mkdir(path)
        err = self.fail_start()
        self.assertTrue(err.startswith("Program failed\nCan not open the message store " + path + ": "), err)
        self.assertIn("Is a directory", err)

    def test_a_store_of_a_newer_version_stops_start_up(self):
        self.assertEqual(run_qarn(self.home.path, "messages")[0], 0)
        db = sqlite3.connect(self.home.file("Data", "qarn.db"))
        current = db.execute("PRAGMA user_version").fetchone()[0]  # what this program made
        db.execute("PRAGMA user_version = %d" % (current + 1))
        db.close()
        err = self.fail_start()
        self.assertIn("has schema version %d, newer than the %d this program knows" % (current + 1, current), err)
        self.assertEqual(run_qarn(self.home.path, "messages")[0], 1, "the command line refuses it too")


if __name__ == "__main__":
    unittest.main()
