#!/usr/bin/env python3
"""The module check of test.sh: the tree's folders, their includes and their declared graph.

Each module is declared in its folder's CMakeLists.txt as `qarn_module(NAME DEPENDS A B ...
SUBDIRS P ...)`; its SUBDIRS are parts of it (phone/at is part of phone). Every folder with
sources (.cpp, .h) is a module, a part of one, or lies under one of the areas that are not
modules, each with its rule:
  modules      may include their own headers and those of the modules they DEPENDS on;
  tools/X/     a program: the modules its CMakeLists links, with what those depend on;
  tests/X/     the modules its binaries link (MODULES, target_link_libraries) with what those
               depend on, tests/support and tools/ (the simulated phone is a test instrument);
  tests/support/  any module (a helper links none: the binary using it links what it uses),
               and tools/;
  bench/, fuzz/   per source, the modules of the target that builds it, and tests/support.
A source that a program target names (app/main.cpp in the top CMakeLists.txt) follows its
program's rule rather than its folder's. Includes of either form are checked, `"..."`
(relative to the including file first, so `"../web/X.h"` counts) and `<...>` (the tree's own
headers; anything else is the system's).

The declared graph must have no cycle, and every arrow must point down the layers of
scripts/module-layers.txt (ARCHITECTURE.md draws the same). A declared dependency that no
include of the module uses is refused too, but for the pairs that file keeps for now.

Prints every problem, FILE[:LINE]: what, and a closing count; exits 1 when there is one.
"""
import os
import pathlib
import re
import sys

SOURCES = {".cpp", ".h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CALL = re.compile(r"\b(\w+)\s*\(([^)]*)\)", re.S)
KEYWORDS = {"DEPENDS", "LIBS", "SUBDIRS", "MODULES", "SUPPORT", "PRIVATE", "PUBLIC", "INTERFACE"}
PROGRAM_CALLS = {"add_executable", "qarn_unit_test", "qarn_benchmark", "qarn_fuzz_target", "qarn_test_support"}
AREAS = {"tests", "bench", "fuzz", "tools"}
LAYERS_FILE = "scripts/module-layers.txt"
SUPPORT = "tests/support"
ANY_TOOL = "tools"  # among the units a file may include: every tools/X


def skipped(relative):
    """Folders that are no part of the sources: git's, hidden ones and build directories."""
    first = relative.parts[0] if relative.parts else ""
    return any(part.startswith(".") for part in relative.parts) or first.startswith("build")


def cmake_calls(path):
    """[(command, [words])] of a CMake file, comments removed."""
    lines = []
    for line in path.read_text().splitlines():
        quoted = False
        for i, c in enumerate(line):
            if c == '"':
                quoted = not quoted
            elif c == "#" and not quoted:
                line = line[:i]
                break
        lines.append(line)
    return [(m.group(1), m.group(2).split()) for m in CALL.finditer("\n".join(lines))]


def words_after(words, keyword):
    """The words of one keyword's list: from after keyword up to the next keyword."""
    if keyword not in words:
        return []
    out = []
    for word in words[words.index(keyword) + 1:]:
        if word in KEYWORDS:
            break
        out.append(word)
    return out


class Module:
    def __init__(self, name, folder, depends, parts):
        self.name, self.folder, self.depends, self.parts = name, folder, depends, parts


class Tree:
    def __init__(self, root):
        self.root = root
        self.problems = []
        self.modules = {}     # name -> Module
        self.folders = {}     # folder ("phone/at") -> unit: a module's name or an area's folder
        self.programs = {}    # source ("app/main.cpp") -> set of modules its program links
        self.area_links = {}  # area unit ("tests/web", "bench") -> modules any of its targets links
        self.layers = {}      # module -> layer number, 0 the lowest
        self.targets = {}     # target -> its sources
        self.read_cmake()
        self.read_layers()

    def problem(self, text):
        self.problems.append(text)

    def cmake_files(self):
        for path in sorted(self.root.rglob("*")):
            relative = path.relative_to(self.root)
            if path.is_file() and (path.name == "CMakeLists.txt" or path.suffix == ".cmake") and not skipped(relative):
                yield path, relative

    def read_cmake(self):
        for path, relative in self.cmake_files():
            folder = relative.parent.as_posix()
            for command, words in cmake_calls(path):
                if command == "qarn_module" and words:
                    name = words[0]
                    parts = [f"{folder}/{p}" for p in words_after(words, "SUBDIRS")]
                    self.modules[name] = Module(name, folder, words_after(words, "DEPENDS"), parts)
                elif command in PROGRAM_CALLS and words:
                    self.read_program(folder, words)
                elif command == "target_link_libraries" and words:
                    self.read_links(folder, words)
        for module in self.modules.values():
            for folder in [module.folder] + module.parts:
                self.folders[folder] = module.name

    def read_program(self, folder, words):
        """A target of sources and the MODULES it links: add_executable, qarn_unit_test, ..."""
        target = words[0]
        modules = set(words_after(words, "MODULES"))
        sources = []
        for word in words[1:]:
            for prefix in ("${CMAKE_CURRENT_SOURCE_DIR}/", "${CMAKE_CURRENT_LIST_DIR}/"):
                word = word.removeprefix(prefix)
            if word.endswith(".cpp") and "$" not in word:
                sources.append(os.path.normpath(f"{folder}/{word}" if folder != "." else word))
        self.targets[target] = sources
        self.note_links(folder, sources, modules)

    def read_links(self, folder, words):
        """target_link_libraries(TARGET ... qarn_X ...): the modules X the target links."""
        modules = {w[len("qarn_"):] for w in words[1:] if w.startswith("qarn_") and not w.startswith("qarn_test_")}
        self.note_links(folder, self.targets.get(words[0], []), modules)

    def note_links(self, folder, sources, modules):
        for source in sources:
            self.programs.setdefault(source, set()).update(modules)
        unit = self.area_unit(folder)
        if unit:
            self.area_links.setdefault(unit, set()).update(modules)

    def read_layers(self):
        path = self.root / LAYERS_FILE
        if not path.exists():
            self.problem(f"{LAYERS_FILE}: missing")
            return
        rows = []
        for number, line in enumerate(path.read_text().splitlines(), 1):
            words = line.split("#", 1)[0].split()
            if words:
                rows.append((number, words))
        for layer, (number, names) in enumerate(reversed(rows)):
            for name in names:
                if name not in self.modules:
                    self.problem(f"{LAYERS_FILE}:{number}: {name} is no declared module")
                self.layers[name] = layer

    @staticmethod
    def area_unit(folder):
        """The unit of a folder under tests/, bench/, fuzz/ or tools/: tests/X, bench, fuzz, tools/X."""
        parts = pathlib.PurePosixPath(folder).parts
        if not parts or parts[0] not in AREAS:
            return None
        if parts[0] in ("tests", "tools") and len(parts) > 1:
            return "/".join(parts[:2])
        return parts[0]

    def unit_of(self, folder):
        return self.folders.get(folder) or self.area_unit(folder)

    def closure(self, names):
        """names and every module they depend on, directly or not."""
        seen, todo = set(), list(names)
        while todo:
            name = todo.pop()
            if name not in seen:
                seen.add(name)
                todo.extend(self.modules[name].depends if name in self.modules else [])
        return seen

    # ---- folders and includes -------------------------------------------------------------

    def sources(self):
        for path in sorted(self.root.rglob("*")):
            relative = path.relative_to(self.root)
            if path.suffix in SOURCES and path.is_file() and not skipped(relative):
                yield path, relative.as_posix()

    def check_folders(self):
        reported = set()
        for _, relative in self.sources():
            folder = pathlib.PurePosixPath(relative).parent.as_posix()
            if folder in reported:
                continue
            reported.add(folder)
            if folder == ".":
                self.problem(f"{relative}: a source at the top of the tree, in no module")
            elif self.unit_of(folder) is None:
                above = self.enclosing_module(folder)
                where = f", nor a part (SUBDIRS) of {above}" if above else ", nor a part (SUBDIRS) of a module"
                self.problem(f"{folder}/: sources in a folder with no qarn_module{where}")
            elif self.area_unit(folder) and folder.startswith("tests/") and \
                    not (self.root / self.area_unit(folder) / "CMakeLists.txt").exists():
                self.problem(f"{folder}/: test sources with no CMakeLists.txt to build them")

    def enclosing_module(self, folder):
        parts = pathlib.PurePosixPath(folder).parts
        for depth in range(len(parts) - 1, 0, -1):
            above = "/".join(parts[:depth])
            if above in self.folders:
                return self.folders[above]
        return None

    def resolve(self, relative, form, included):
        """The tree path an include names, None for a header outside the tree's sources, or
        the text '..' when it climbs out of the tree."""
        here = pathlib.PurePosixPath(relative).parent
        candidates = ([here / included] if form == '"' else []) + [pathlib.PurePosixPath(included)]
        for candidate in candidates:
            normal = os.path.normpath(candidate.as_posix())
            if normal.startswith(".."):
                continue
            if (self.root / normal).is_file():
                return normal
        if form == '"' and "/" in included:  # a missing header still names its folder
            normal = os.path.normpath((here / included).as_posix() if included.startswith(".") else included)
            return ".." if normal.startswith("..") else normal
        return None

    def allowed(self, relative, unit):
        """(modules, other units) a file of unit may include."""
        links = self.programs.get(relative)
        if unit in self.modules:
            if links is not None:  # a program's entry in a module's folder
                return self.closure(links), {unit}
            return set(self.modules[unit].depends) | {unit}, {unit}
        if unit == SUPPORT:
            return set(self.modules), {unit, ANY_TOOL}
        modules = self.closure(links if links else self.area_links.get(unit, set()))
        if unit.startswith("tools/"):
            return modules, {unit}
        if unit.startswith("tests/"):
            return modules, {unit, SUPPORT, ANY_TOOL}
        return modules, {unit, SUPPORT}

    def check_includes(self):
        used = {name: set() for name in self.modules}
        for path, relative in self.sources():
            unit = self.unit_of(pathlib.PurePosixPath(relative).parent.as_posix())
            if unit is None:
                continue  # its folder is reported
            modules, units = self.allowed(relative, unit)
            module_file = unit in self.modules and relative not in self.programs
            if unit in self.modules:
                who = f"module {unit}" if module_file else f"program {relative}"
            else:
                who = unit
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                found = INCLUDE.match(line)
                if not found:
                    continue
                form, included = found.groups()
                target = self.resolve(relative, form, included)
                if target is None:
                    continue
                shown = included if target == included else f"{included} ({target})"
                if target == "..":
                    self.problem(f"{relative}:{number}: {who} includes {included}, outside the tree")
                    continue
                owner = self.unit_of(pathlib.PurePosixPath(target).parent.as_posix())
                if owner in self.modules:
                    if module_file and owner != unit:
                        used[unit].add(owner)
                    if owner not in modules and owner != unit:
                        verb = "does not declare" if module_file else "links no module"
                        self.problem(f"{relative}:{number}: {who} includes {shown}, but {verb} {owner}")
                elif owner not in units and not (owner and owner.split("/")[0] in units):
                    what = f"a file of {owner}" if owner else "a file of no module"
                    self.problem(f"{relative}:{number}: {who} includes {shown}, {what}")
        return used

    # ---- the declared graph ---------------------------------------------------------------

    def check_graph(self, used):
        for module in self.modules.values():
            cmake = f"{module.folder}/CMakeLists.txt"
            for depend in module.depends:
                if depend not in self.modules:
                    self.problem(f"{cmake}: {module.name} depends on {depend}, which no folder declares")
                    continue
                low, high = self.layers.get(depend), self.layers.get(module.name)
                if low is not None and high is not None and low >= high:
                    self.problem(f"{cmake}: {module.name} (layer {high}) depends on {depend} (layer {low}): "
                                 f"an arrow that does not point down {LAYERS_FILE}")
                if depend not in used[module.name]:
                    self.problem(f"{cmake}: {module.name} declares {depend}, but no file of {module.name} includes it")
            if module.name not in self.layers:
                self.problem(f"{cmake}: module {module.name} has no layer in {LAYERS_FILE}")
        for cycle in self.cycles():
            self.problem("declared dependencies make a cycle: " + " -> ".join(cycle))

    def cycles(self):
        """One cycle for each group of modules that reach each other: the shortest from the
        group's lowest module (where an arrow up starts) back to it."""
        depends = {name: [d for d in m.depends if d in self.modules] for name, m in self.modules.items()}
        reach = {name: self.closure(depends[name]) for name in self.modules}
        found, seen = [], set()
        for name in sorted(self.modules, key=lambda n: (self.layers.get(n, 0), n)):
            if name in seen or name not in reach[name]:
                continue
            group = {m for m in reach[name] if name in reach[m]}
            seen |= group
            paths, todo, cycle = {name: [name]}, [name], None
            while cycle is None:  # breadth first: name lies on a cycle within group
                current = todo.pop(0)
                for depend in depends[current]:
                    if depend == name:
                        cycle = paths[current] + [name]
                        break
                    if depend in group and depend not in paths:
                        paths[depend] = paths[current] + [depend]
                        todo.append(depend)
            found.append(cycle)
        return found


def main():
    default = pathlib.Path(__file__).resolve().parent.parent
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else default).resolve()
    tree = Tree(root)
    if not tree.modules:
        print("check-includes: no qarn_module declarations found", file=sys.stderr)
        return 1
    tree.check_folders()
    tree.check_graph(tree.check_includes())
    for line in tree.problems:
        print(line)
    print(f"check-includes: {len(tree.modules)} modules, {len(tree.problems)} problems")
    return 1 if tree.problems else 0


if __name__ == "__main__":
    sys.exit(main())
