"""scripts/check-includes.py on the real tree and on a copy of it with one fault planted at a
time: each fault fails the check with a message that names it, and the copy untouched passes."""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "check-includes.py"
KEPT = (".cpp", ".h", ".cmake", "CMakeLists.txt", "module-layers.txt")


def copy_ignoring(folder, names):
    """Only what the check reads: sources, CMake files and the layers; no build or git folder."""
    top = pathlib.Path(folder) == ROOT
    return [name for name in names
            if name.startswith(".") or (top and name.startswith("build")) or
            (not (pathlib.Path(folder) / name).is_dir() and not name.endswith(KEPT))]


def check(tree):
    return subprocess.run([sys.executable, str(CHECK), str(tree)], capture_output=True, text=True)


class RealTree(unittest.TestCase):
    def test_the_tree_passes(self):
        result = check(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"check-includes: \d+ modules, 0 problems\n$")


class PlantedFaults(unittest.TestCase):
    def setUp(self):
        self.tree = pathlib.Path(tempfile.mkdtemp(prefix="qarn-includes-")) / "tree"
        self.addCleanup(shutil.rmtree, self.tree.parent)
        shutil.copytree(ROOT, self.tree, ignore=copy_ignoring)

    def append(self, relative, text):
        """Adds text to the end of a file (made when missing); returns the number of its first line."""
        path = self.tree / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        before = path.read_text() if path.exists() else ""
        path.write_text(before + text)
        return before.count("\n") + 1

    def replace(self, relative, old, new):
        path = self.tree / relative
        text = path.read_text()
        self.assertIn(old, text, relative)
        path.write_text(text.replace(old, new))

    def assertFails(self, *messages):
        result = check(self.tree)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        for message in messages:
            self.assertIn(message, lines, result.stdout)
        self.assertEqual(lines[-1].split(", ")[-1], f"{len(messages)} problems", result.stdout)

    def test_the_copy_passes_and_system_headers_named_like_modules_are_no_include_of_them(self):
        self.append("platform/Socket.cpp", "#include <net/if.h>\n#include <sys/socket.h>\n#include \"Version.h\"\n")
        result = check(self.tree)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_includes_of_modules_not_declared(self):
        cases = [
            ("quoted", "platform/Thread.h", '#include "web/PageRegistry.h"\n',
             "module platform includes web/PageRegistry.h, but does not declare web"),
            ("angle brackets", "platform/Thread.h", "#include <web/PageRegistry.h>\n",
             "module platform includes web/PageRegistry.h, but does not declare web"),
            ("relative", "api/ApiPath.cpp", '#include "../web/PageRegistry.h"\n',
             "module api includes ../web/PageRegistry.h (web/PageRegistry.h), but does not declare web"),
            ("relative, from a part", "phone/at/AtReply.cpp", '#  include "../../web/PageRegistry.h"\n',
             "module phone includes ../../web/PageRegistry.h (web/PageRegistry.h), but does not declare web"),
            ("out of the tree", "text/Cp1251.cpp", '#include "../../outside.h"\n',
             "module text includes ../../outside.h, outside the tree"),
            ("a test helper from a module", "routing/PrefixList.cpp", '#include "tests/support/TempDir.h"\n',
             "module routing includes tests/support/TempDir.h, a file of tests/support"),
            ("a tool program", "tools/phonesim/SimCard.cpp", "#include <web/PageRegistry.h>\n",
             "tools/phonesim includes web/PageRegistry.h, but links no module web"),
            ("a unit test", "tests/text/Cp1251Test.cpp", '#include "store/MessageStore.h"\n',
             "tests/text includes store/MessageStore.h, but links no module store"),
            ("a benchmark, by its own target", "bench/HttpParseBench.cpp", '#include "store/MessageStore.h"\n',
             "bench includes store/MessageStore.h, but links no module store"),
            ("the program entry", "app/main.cpp", '#include "tests/support/TempDir.h"\n',
             "program app/main.cpp includes tests/support/TempDir.h, a file of tests/support"),
        ]
        for name, relative, include, message in cases:
            with self.subTest(name):
                saved = (self.tree / relative).read_text()
                line = self.append(relative, include)
                self.assertFails(f"{relative}:{line}: {message}")
                (self.tree / relative).write_text(saved)

    def test_folders_with_sources_and_no_module(self):
        self.append("gadgets/Gadget.cpp", "int Gadget() { return 1; }\n")
        self.append("web/extra/Extra.h", "#pragma once\n")
        self.append("tests/gadgets/GadgetTest.cpp", "\n")
        self.assertFails("gadgets/: sources in a folder with no qarn_module, nor a part (SUBDIRS) of a module",
                         "web/extra/: sources in a folder with no qarn_module, nor a part (SUBDIRS) of web",
                         "tests/gadgets/: test sources with no CMakeLists.txt to build them")

    def test_a_cycle(self):
        self.replace("platform/CMakeLists.txt", "qarn_module(platform", "qarn_module(platform DEPENDS web")
        self.append("platform/Thread.h", '#include "web/PageRegistry.h"\n')
        self.assertFails("declared dependencies make a cycle: platform -> web -> platform",
                         "platform/CMakeLists.txt: platform (layer 0) depends on web (layer 4): "
                         "an arrow that does not point down scripts/module-layers.txt")

    def test_an_arrow_up_the_layers_without_a_cycle(self):
        self.replace("auth/CMakeLists.txt", "qarn_module(auth", "qarn_module(auth DEPENDS events")
        self.append("auth/Password.cpp", '#include "events/ReportEvent.h"\n')
        self.assertFails("auth/CMakeLists.txt: auth (layer 0) depends on events (layer 1): "
                         "an arrow that does not point down scripts/module-layers.txt")

    def test_a_module_the_layers_do_not_place(self):
        self.append("gadgets/CMakeLists.txt", "qarn_module(gadgets DEPENDS text)\n")
        self.append("gadgets/Gadget.cpp", '#include "text/Cp1251.h"\n')
        self.replace("scripts/module-layers.txt", "\napp\n", "\napp gizmos\n")
        self.assertFails("gadgets/CMakeLists.txt: module gadgets has no layer in scripts/module-layers.txt",
                         "scripts/module-layers.txt:4: gizmos is no declared module")

    def test_a_declared_dependency_no_include_uses(self):
        self.replace("net/CMakeLists.txt", "DEPENDS platform", "DEPENDS platform text")
        self.assertFails("net/CMakeLists.txt: net declares text, but no file of net includes it")


if __name__ == "__main__":
    unittest.main()
