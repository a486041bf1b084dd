#!/usr/bin/env python3
"""Fails when a module includes a header of a module it does not declare.

Each module is declared in its folder's CMakeLists.txt as `qarn_module(NAME DEPENDS A B ...)`.
A file belongs to the module of the deepest declaring folder above it (phone/at is part of
phone, ui/qt is the module qt of its own), and so does an included path. A file may include
headers of its own module and of the modules its module DEPENDS on. A folder's main.cpp is a
program entry, linked into an executable rather than the module, and is not checked. Prints
every offending include as FILE:LINE and exits 1 when there is one.
"""
import pathlib
import re
import sys

MODULE_CALL = re.compile(r"qarn_module\(\s*(\w+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
KEYWORDS = {"DEPENDS", "LIBS", "SUBDIRS"}
SKIPPED = {"tests", "bench", "fuzz", "tools", ".git"}


def declared_modules(root):
    """{folder: (module name, set of modules it may use)} from every qarn_module call."""
    modules = {}
    for cmake in sorted(root.rglob("CMakeLists.txt")):
        folder = cmake.parent.relative_to(root)
        if not folder.parts or folder.parts[0] in SKIPPED or folder.parts[0].startswith("build"):
            continue
        for match in MODULE_CALL.finditer(cmake.read_text()):
            words = match.group(2).split()
            depends = set()
            if "DEPENDS" in words:
                for word in words[words.index("DEPENDS") + 1:]:
                    if word in KEYWORDS:
                        break
                    depends.add(word)
            modules[folder.as_posix()] = (match.group(1), depends)
    return modules


def owner(path, modules):
    """The module name of the deepest declaring folder that holds path, or None."""
    parts = pathlib.PurePosixPath(path).parts
    for depth in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:depth])
        if folder in modules:
            return modules[folder][0]
    return None


def violations(root, modules):
    depends_of = {name: depends for name, depends in modules.values()}
    for folder in sorted(modules):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or path.name == "main.cpp":
                continue
            relative = path.relative_to(root).as_posix()
            module = owner(relative, modules)
            if module != modules[folder][0]:
                continue  # a nested module's file, checked under its own folder
            allowed = depends_of[module] | {module}
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                found = INCLUDE.match(line)
                used = owner(found.group(1), modules) if found else None
                if used is not None and used not in allowed:
                    yield f"{relative}:{number}: module {module} includes {found.group(1)}, " \
                          f"but does not declare {used}"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent).resolve()
    modules = declared_modules(root)
    if not modules:
        print("check-includes: no qarn_module declarations found", file=sys.stderr)
        return 1
    bad = list(violations(root, modules))
    for line in bad:
        print(line)
    print(f"check-includes: {len(modules)} modules, {len(bad)} undeclared includes")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
