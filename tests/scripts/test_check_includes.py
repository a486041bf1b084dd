"""scripts/check-includes.py on a small tree made of real module declarations: a clean tree
passes, and a header that includes a header of a module its module does not declare fails,
named by file and line."""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "check-includes.py"
MODULES = ("platform", "text", "net", "http", "web")


class CheckIncludes(unittest.TestCase):
    def setUp(self):
        self.tree = pathlib.Path(tempfile.mkdtemp(prefix="qarn-includes-"))
        self.addCleanup(shutil.rmtree, self.tree)
        for module in MODULES:
            (self.tree / module).mkdir()
            shutil.copy(ROOT / module / "CMakeLists.txt", self.tree / module)
        # Includes each module declares: http uses net and text, net uses platform.
        self.write("platform/Clock.h", "#pragma once\n")
        self.write("text/Cp1251.h", "#pragma once\n")
        self.write("net/TcpListener.h", '#pragma once\n#include "platform/Clock.h"\n')
        self.write("http/HttpServer.h", '#pragma once\n#include "net/TcpListener.h"\n#include "text/Cp1251.h"\n')
        self.write("web/SendPage.cpp", '#include "http/HttpServer.h"\n#include <string>\n')

    def write(self, relative, text):
        (self.tree / relative).write_text(text)

    def check(self):
        return subprocess.run([sys.executable, str(CHECK), str(self.tree)], capture_output=True, text=True)

    def test_declared_includes_pass(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("0 undeclared includes", result.stdout)

    def test_an_undeclared_module_fails_naming_file_and_line(self):
        self.write("platform/Socket.h", '#pragma once\n#include <string>\n#include "web/SendPage.h"\n')
        result = self.check()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines()[0],
                         "platform/Socket.h:3: module platform includes web/SendPage.h, but does not declare web")
        self.assertIn("1 undeclared includes", result.stdout)


if __name__ == "__main__":
    unittest.main()
