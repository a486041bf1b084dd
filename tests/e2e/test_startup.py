"""Start-up of the headless gateway in temporary homes: settings file, working directories,
the event log's first rows, start-up failures and the exit signals. QARN-SANITIZE"""

import os
import re
import signal
import unittest

from qarnlib import Gateway, Home, run_qarn

STAMP = r"\d\d:\d\d:\d\d "


def lines_of(output):
    return output.splitlines()


class StartupCase(unittest.TestCase):
    def setUp(self):
        self.home = Home()

    def tearDown(self):
        self.home.remove()

    def start(self, home=None):
        gateway = Gateway(home or self.home)
        self.addCleanup(gateway.stop)
        gateway.wait_output("Create log file")
        return gateway


class Startup(StartupCase):
    def test_missing_settings_file_is_created_empty_and_defaults_apply(self):
        gateway = self.start()
        home = self.home.path
        out = lines_of(gateway.output())
        self.assertRegex(out[0], "^" + STAMP + re.escape("Load configuration from " + home + "qarn.cfg") + "$")
        self.assertRegex(out[1], "^" + STAMP + re.escape("Create log file " + home + "Log/qarn.1.htm") + "$")
        for name in ("Data", "Log", "Msg"):
            self.assertTrue(os.path.isdir(self.home.file(name)), name)
        self.assertEqual(os.path.getsize(self.home.file("qarn.cfg")), 0)
        with open(self.home.file("Log", "qarn.1.htm"), "rb") as f:
            log = f.read()
        self.assertIn(b'color="000080">Server started</font>', log)
        self.assertNotIn("Server started", gateway.output(), "written to the log directly, not reported")
        leftovers = [n for _, _, names in os.walk(home) for n in names if n.endswith(".tst")]
        self.assertEqual(leftovers, [], "the write tests leave nothing behind")
        self.assertEqual(gateway.stop(), 0)
        self.assertEqual(os.path.getsize(self.home.file("qarn.cfg")), 0, "reading stores no default")

    def test_working_directories_fall_back_to_the_program_directory(self):
        rows = [
            # name, settings, expected log file (relative to the home), directories that must not exist
            ("empty LogPath", {"LogPath": ""}, "qarn.1.htm", ["Log"]),
            ("LogPath with a missing parent", {"LogPath": "{home}no/such"}, "qarn.1.htm", ["no"]),
            ("LogPath without its slash", {"LogPath": "{home}logs"}, "logs/qarn.1.htm", ["Log"]),
            ("empty DataPath, uncreatable MsgPath", {"DataPath": "", "MsgPath": "{home}x/y"}, "Log/qarn.1.htm",
             ["Data", "Msg", "x"]),
        ]
        for name, settings, log_file, absent in rows:
            with self.subTest(name):
                home = Home()
                self.addCleanup(home.remove)
                for key, value in settings.items():
                    home.config_set(key, value.format(home=home.path))
                gateway = self.start(home)
                self.assertIn("Create log file " + home.path + log_file, gateway.output())
                self.assertTrue(os.path.isfile(home.file(log_file)))
                for directory in absent:
                    self.assertFalse(os.path.exists(home.file(directory)), directory)
                self.assertNotIn("Program failed", gateway.output(), "a fallback gives no message")
                self.assertEqual(gateway.stop(), 0)

    def test_exit_signals_end_the_process_with_status_0(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(sig).name):
                gateway = self.start()
                gateway.proc.send_signal(sig)
                self.assertEqual(gateway.proc.wait(10), 0)


class StartupFailure(StartupCase):
    def fail_start(self):
        status, out, err = run_qarn(self.home.path, "--headless")
        return status, out.decode("utf-8"), err.decode("utf-8")

    def test_unwritable_directory_stops_start_up(self):
        # As root a mode does not stop writes; /proc is a directory nobody can create files in.
        for key in ("DataPath", "LogPath", "MsgPath"):
            with self.subTest(key):
                self.home.remove()
                self.home = Home()
                self.home.config_set(key, "/proc")
                status, out, err = self.fail_start()
                message = "cannot read/write access to directory '/proc/',"
                self.assertEqual(status, 1)
                self.assertEqual(err, "Program failed\n" + message + "\n")
                self.assertRegex(lines_of(out)[-1], "^" + STAMP + re.escape("Program failed: " + message) + "$")
                self.assertNotIn("Create log file", out, "the steps after the failed one do not run")
                logs = [n for _, _, names in os.walk(self.home.path) for n in names if n.endswith(".htm")]
                self.assertEqual(logs, [], "the event log does not exist yet")

    def test_settings_file_that_cannot_be_opened_stops_start_up(self):
        os.mkdir(self.home.file("qarn.cfg"))
        status, out, err = self.fail_start()
        self.assertEqual(status, 1)
        self.assertEqual(err, "Program failed\nНевозможно открыть файлы\n")
        self.assertIn("Program failed: Невозможно открыть файлы", out)
        self.assertNotIn("Load configuration", out)


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.home = Home()

    def tearDown(self):
        self.home.remove()

    def test_usage_errors_exit_with_status_2(self):
        rows = [
            ("unknown option", ["--verbose"], "unknown option '--verbose'"),
            ("stray word", ["start"], "unexpected argument 'start'"),
            ("home without directory", ["--headless", "--home"], "option '--home' needs a directory"),
            ("unknown option of the settings tool", ["config", "--force", "list"], "unknown option --force"),
        ]
        for name, args, text in rows:
            with self.subTest(name):
                status, out, err = run_qarn(self.home.path, *args)
                self.assertEqual(status, 2)
                self.assertIn(text, err.decode())
                self.assertEqual(out, b"")
        self.assertFalse(os.path.exists(self.home.file("qarn.cfg")), "a usage error starts nothing")

    def test_home_is_accepted_before_and_after_config(self):
        status, _, err = run_qarn(self.home.path, "config", "set", "HttpPort", "8080")
        self.assertEqual(status, 0, err)
        # run_qarn puts --home first; here it comes after the subcommand as well.
        other = Home()
        self.addCleanup(other.remove)
        status, out, err = run_qarn(other.path, "config", "--home", self.home.path, "get", "HttpPort")
        self.assertEqual((status, out), (0, b"8080\n"), err)

    def test_help_names_every_form(self):
        status, out, _ = run_qarn(self.home.path, "--help")
        self.assertEqual(status, 0)
        for form in (b"--home DIR", b"--headless", b"/restart", b"config list", b"--version", b"SIGHUP"):
            self.assertIn(form, out)


if __name__ == "__main__":
    unittest.main()
