#!/usr/bin/env python3
"""Checks that every #include in the libraries follows the layers.

    platform/base  -> platform/base                       (no widgets)
    platform/      -> platform/
    contract/      -> platform/base, contract/            (no widgets)
    server/        -> platform/base, contract/, server/   (no widgets)
    core/logic/    -> platform/base, contract/, core/logic/ (no widgets)
    core_base      -> platform/base, contract/, core/logic/, core_base
                      (no widgets; of Qt's GUI module only CORE_BASE_GUI)
    core/          -> platform/, contract/, core/ but core_shell
    core_shell     -> platform/, contract/, core/
    members_logic  -> platform/base, contract/, core/logic/, the headers
                      of core_base, members_logic         (no widgets)
    backoffice_logic -> platform/base, contract/, core/logic/, the headers
                      of core_base, backoffice_logic      (no widgets)
    members/       -> platform/, contract/, core/, members/
    backoffice/    -> platform/, contract/, core/, members/, backoffice/
    gate/          -> platform/, contract/, core/ but core_shell,
                      members_logic, gate/
    app/           -> everything but server/

An include is read as the compiler finds it: a quoted name beside the
including file first ("p_Hygl.h" in members/records/ is
members/records/p_Hygl.h, "../lists/UiBuilder.h" in core/sms/ is
core/lists/UiBuilder.h), then from the source root; what is not a file of
the tree (Qt, the system, generated files) is only looked up in Qt's
modules.

Core's widget-free library, core_base, is its folders (CORE_BASE_FOLDERS:
core/net/, core/state/, core/public/, core/sms/). The build holds it and the
logic libraries above it to their part: they link no widget module and
compile without the widget modules' headers, so that a widget in one of
their files does not build (scripts/check-widget-plant.py shows it). What the build cannot
see is checked here: a logic file includes nothing of core but core/logic/
and the headers of core_base (not the widget builder core/lists/UiBuilder.h,
not a dialog, whose declarations alone would compile), and no header of Qt's
GUI module, which core_base links; a file of core_base includes nothing of
core outside core/logic/ and core_base, and of Qt's GUI module only the few
headers of CORE_BASE_GUI.

"No widgets" means no header of Qt's widget, GUI, printing, chart or
OpenGL modules (<QWidget>, <QtWidgets/...>, <QImage>, ...): the server and
the logic shared with the door terminal must build without them. A Qt
header is placed in its module by looking it up in Qt's include folder.

Each library is its folder: the logic libraries are members/logic/ and
backoffice/logic/ (their CMakeLists.txt take every file of the folder, and
so does this check). A logic file may include, of the screen folders, only
files of its own library; the door only files of members_logic, no screen
of the desk.

The desk's shell (core_shell: its main window, wiring and list editor) is
core/deskshell/. No other file of core/, no file of gate/ and no file of a
logic library includes one of its files, so that the door links no window
of the desk.

Usage: check-layers.py [--qt-headers DIR] [SOURCE_ROOT]
Prints each offending line and exits 1 when there is one.
"""

import argparse
import os
import re
import sys

TOP_FOLDERS = ("platform", "contract", "core", "members", "backoffice", "gate", "server", "app")

# (folder, allowed include prefixes, widget-free); the longest folder that
# holds a file decides. A file of a logic library follows LOGIC_LIBRARIES
# instead; the door may also include the files of GATE_LOGIC.
RULES = [
    ("platform/base/", ("platform/base/",), True),
    ("platform/", ("platform/",), False),
    ("contract/", ("platform/base/", "contract/"), True),
    ("server/", ("platform/base/", "contract/", "server/"), True),
    ("core/logic/", ("platform/base/", "contract/", "core/logic/"), True),
    ("core/", ("platform/", "contract/", "core/"), False),
    ("members/", ("platform/", "contract/", "core/", "members/"), False),
    ("backoffice/", ("platform/", "contract/", "core/", "members/", "backoffice/"), False),
    ("gate/", ("platform/", "contract/", "core/", "gate/"), False),
    ("app/", ("platform/", "contract/", "core/", "members/", "backoffice/", "gate/", "app/"), False),
]

# library -> its folder. Its files include no widget header, of the project
# only LOGIC_ALLOWED and the files of their own library.
LOGIC_LIBRARIES = {
    "members_logic": "members/logic/",
    "backoffice_logic": "backoffice/logic/",
}
LOGIC_ALLOWED = ("platform/base/", "contract/", "core/logic/")
GATE_LOGIC = ("members_logic",)

# core_base, the widget-free library of core: its folders. A logic file may
# include their headers; a file of them only files of them (and what its
# rule above allows).
CORE_BASE_FOLDERS = ("core/net/", "core/state/", "core/public/", "core/sms/")
# The headers of Qt's GUI module that files of core_base may include: the
# colours of the system parameters, the application object and the wait
# cursor. Logic files include none.
CORE_BASE_GUI = ("QColor", "QtGui/QColor", "QCursor", "QGuiApplication")

# The desk's shell's folder. Files of DESK_SHELL_FREE outside it include
# none of its files; neither does a file of a logic library.
DESK_SHELL = "core/deskshell/"
DESK_SHELL_FREE = ("core/", "gate/")

WIDGET_MODULES = {"QtWidgets", "QtGui", "QtPrintSupport", "QtCharts", "QtMultimediaWidgets",
                  "QtOpenGL", "QtOpenGLWidgets", "QtSvgWidgets"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def folder_files(root, library, folder, faults):
    """The source files (relative to root) of a library's folder; a folder
    that is missing or holds no source is a fault, so that the check cannot
    pass by reading nothing."""
    files = []
    for base, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                files.append(os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/"))
    if not files:
        faults.append("%s: no source files (the folder of %s)" % (folder, library))
    return files


def logic_files(root, faults):
    """Maps each file of a logic library (relative to root) to its library,
    read from the CMake lists."""
    files = {}
    for library, folder in sorted(LOGIC_LIBRARIES.items()):
        for rel in folder_files(root, library, folder, faults):
            files[rel] = library
    return files


def rule_for(path):
    best = None
    for rule in RULES:
        if path.startswith(rule[0]) and (best is None or len(rule[0]) > len(best[0])):
            best = rule
    return best


class QtModules:
    """Finds the Qt module of a header such as <QWidget> or <QtGui/QImage>."""

    def __init__(self, root):
        self.root = root
        self.modules = sorted(d for d in os.listdir(root) if d.startswith("Qt")) if root else []
        self.cache = {}

    def module(self, header):
        first = header.split("/", 1)[0]
        if "/" in header and first.startswith("Qt"):
            return first
        if not header[:1] in ("Q", "q") or "/" in header:
            return None
        if header not in self.cache:
            self.cache[header] = next((m for m in self.modules
                                       if os.path.isfile(os.path.join(self.root, m, header))), None)
        return self.cache[header]


def project_include(target):
    return target.split("/", 1)[0] in TOP_FOLDERS and "/" in target


def resolve(root, rel, quote, target):
    """The project file (relative to root) that an include names, found as
    the compiler finds it: a quoted name first beside the including file,
    then from the source root; None for a file outside the tree (Qt, the
    system, generated files)."""
    if quote == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(rel), target)).replace(os.sep, "/")
        if not beside.startswith("../") and os.path.isfile(os.path.join(root, beside)):
            return beside
    if project_include(target):
        return os.path.normpath(target).replace(os.sep, "/")
    return None


def core_base_header(path):
    """Whether a file is a header of core_base."""
    return path.startswith(CORE_BASE_FOLDERS) and path.endswith((".h", ".hpp"))


def strip_block_comments(lines):
    """Yields (number, line) outside /* */ comments and #if 0 blocks."""
    in_comment = False
    skip_depth = 0
    for number, line in enumerate(lines, 1):
        text = line
        if in_comment:
            end = text.find("*/")
            if end < 0:
                continue
            text = text[end + 2:]
            in_comment = False
        start = text.find("/*")
        if start >= 0 and text.find("*/", start) < 0:
            in_comment = True
            text = text[:start]
        stripped = text.strip()
        if skip_depth:
            if re.match(r"#\s*if", stripped):
                skip_depth += 1
            elif re.match(r"#\s*endif", stripped):
                skip_depth -= 1
            elif skip_depth == 1 and re.match(r"#\s*(else|elif)", stripped):
                skip_depth = 0
            continue
        if re.match(r"#\s*if\s+0\b", stripped):
            skip_depth = 1
            continue
        yield number, text


def check(root, qt):
    faults = []
    logic = logic_files(root, faults)
    desk_shell = set(folder_files(root, "core_shell", DESK_SHELL, faults))
    gate_allowed = {f for f, library in logic.items() if library in GATE_LOGIC}
    for top in TOP_FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                allowed_files = set()
                free_core = False  # may include the headers of core_base
                gui_values = ()    # GUI headers allowed although widget-free
                if rel in logic:
                    library = logic[rel]
                    prefix, allowed, widget_free = library, LOGIC_ALLOWED, True
                    allowed_files = {f for f, other in logic.items() if other == library}
                    free_core = True
                elif rel.startswith(CORE_BASE_FOLDERS):
                    prefix, allowed, widget_free = "core_base", LOGIC_ALLOWED, True
                    free_core = True
                    gui_values = CORE_BASE_GUI
                else:
                    rule = rule_for(rel)
                    if rule is None:
                        continue
                    prefix, allowed, widget_free = rule
                    if prefix == "gate/":
                        allowed_files = gate_allowed
                shell_free = rel not in desk_shell and (rel in logic or rel.startswith(DESK_SHELL_FREE))
                with open(path, encoding="utf-8", errors="replace") as f:
                    lines = f.readlines()
                for number, line in strip_block_comments(lines):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    quote, target = m.groups()
                    where = "%s:%d: %s" % (rel, number, line.strip())
                    found = resolve(root, rel, quote, target)
                    if found is not None:
                        if found != target:
                            where += "  [%s]" % found
                        if shell_free and found in desk_shell:
                            faults.append("%s  (%s includes nothing of the desk's shell, core_shell: %s)"
                                          % (where, prefix, found))
                        elif not found.startswith(allowed) and found not in allowed_files \
                                and not (free_core and core_base_header(found)):
                            also = []
                            if free_core:
                                also.append("the headers of core_base (CORE_BASE_FOLDERS)")
                            if allowed_files:
                                also.append("the files of %s" % (prefix if rel in logic else ", ".join(GATE_LOGIC)))
                            faults.append("%s  (%s may include only %s)"
                                          % (where, prefix, ", ".join(list(allowed) + also)))
                    elif widget_free and target not in gui_values:
                        module = qt.module(target)
                        if module in WIDGET_MODULES:
                            faults.append("%s  (%s stays free of %s)" % (where, prefix, module))
    return faults


def find_qt_headers():
    for candidate in ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6", "/usr/include/qt6"):
        if os.path.isdir(os.path.join(candidate, "QtCore")):
            return candidate
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--qt-headers", help="Qt's include folder (the one holding QtCore/)")
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    qt_root = args.qt_headers or find_qt_headers()
    if not qt_root or not os.path.isdir(os.path.join(qt_root, "QtWidgets")):
        print("check-layers: Qt's include folder with QtWidgets/ not found (give --qt-headers)", file=sys.stderr)
        return 2
    root = os.path.abspath(args.root)
    faults = check(root, QtModules(qt_root))
    for fault in faults:
        print(fault)
    if faults:
        print("%d include(s) cross the library layers" % len(faults))
        return 1
    print("includes follow the library layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
