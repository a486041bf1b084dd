"""The manual pages: mandoc finds nothing to warn about, qarn(1) lists every setting the
program knows (its table comes from the program) and both name every option their
program's --help names."""

import os
import re
import subprocess
import unittest

from qarnlib import PHONESIM, QARN, Home, run_qarn

HERE = os.path.dirname(os.path.abspath(__file__))
QARN_PAGE = os.path.join(os.environ.get("QARN_BUILD", ""), "man", "qarn.1")
PHONESIM_PAGE = os.path.join(HERE, "..", "..", "man", "qarn-phonesim.1")


def page_text(path):
    """The page as man shows it, without hyphen escapes."""
    with open(path) as f:
        return f.read().replace("\\-", "-")


def help_options(program):
    done = subprocess.run([program, "--help"], stdout=subprocess.PIPE, text=True, timeout=30)
    return set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", done.stdout))


class ManualPages(unittest.TestCase):
    def test_mandoc_lint_is_clean(self):
        for page in (QARN_PAGE, PHONESIM_PAGE):
            done = subprocess.run(["mandoc", "-T", "lint", "-W", "warning", page],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
            self.assertEqual((done.returncode, done.stdout), (0, ""), page)

    def test_qarn_page_lists_every_known_setting(self):
        home = Home()
        self.addCleanup(home.remove)
        status, out, _ = run_qarn(home.path, "config", "list", "--all")
        self.assertEqual(status, 0)
        names = [line.split("=", 1)[0] for line in out.decode().splitlines()]
        self.assertGreater(len(names), 50)
        documented = set(re.findall(r"^\.B (\S+)$", page_text(QARN_PAGE), re.M))
        self.assertEqual([n for n in names if n not in documented], [])
        self.assertIn("ApiToken.NAME", documented)

    def test_every_option_of_the_help_is_documented(self):
        for program, page in ((QARN, QARN_PAGE), (PHONESIM, PHONESIM_PAGE)):
            text = page_text(page)
            options = help_options(program)
            self.assertGreater(len(options), 5, program)
            self.assertEqual(sorted(o for o in options if o not in text), [], program)


if __name__ == "__main__":
    unittest.main()
