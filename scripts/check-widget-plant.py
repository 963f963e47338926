#!/usr/bin/env python3
"""A widget planted in a file of a widget-free library does not compile.

For each widget-free library the check takes the compile command the build
uses for one of its files (compile_commands.json) and compiles with it, to a
scratch folder:

  - that file itself, which must compile (the command is sound);
  - a planted file beside it that includes the file's header and makes a
    QLabel, once with no include of its own (the precompiled headers would
    bring it) and once with #include <QLabel> (the include path would find
    it); each must fail, the compiler naming QLabel.

So the libraries' usage requirements and precompiled headers, not only
their #include lines (scripts/check-layers.py), keep the widgets out.

Usage: check-widget-plant.py BUILD_DIR
Prints what compiled that should not have, and exits 1 when anything did.
"""

import json
import os
import shlex
import subprocess
import sys
import tempfile

# library -> one of its files (its header beside it) the plants stand in for.
LIBRARIES = {
    "core_logic": "core/logic/Scrambler.cpp",
    "core_base": "core/net/DeploySettings.cpp",
    "members_logic": "members/logic/LockerLogic.cpp",
    "backoffice_logic": "backoffice/logic/ChainLogic.cpp",
}

PLANTS = {
    "no include": "QObject *planted() { return new QLabel; }\n",
    "with its include": "#include <QLabel>\nQObject *planted() { return new QLabel; }\n",
}

# Flags that name the build's own outputs; the scratch compile writes none.
DEPFILE_FLAGS = {"-MD", "-MMD"}
DEPFILE_ARGS = {"-MT", "-MF", "-MQ"}


def compile_command(entries, source):
    for e in entries:
        if os.path.normpath(e["file"]).endswith(os.sep + source):
            return e
    return None


def scratch_command(entry, source, output):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out = []
    skip = False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a in DEPFILE_FLAGS:
            continue
        if a in DEPFILE_ARGS or a in ("-o", "-c"):
            skip = True
            continue
        out.append(a)
    return out + ["-o", output, "-c", source]


def run(entry, source, output):
    r = subprocess.run(scratch_command(entry, source, output), cwd=entry["directory"],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return r.returncode, r.stdout


def main():
    if len(sys.argv) != 2:
        print("usage: check-widget-plant.py BUILD_DIR", file=sys.stderr)
        return 2
    with open(os.path.join(sys.argv[1], "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        for library, source in sorted(LIBRARIES.items()):
            entry = compile_command(entries, source)
            if entry is None:
                faults.append("%s: no compile command for %s" % (library, source))
                continue
            code, text = run(entry, entry["file"], os.path.join(scratch, library + ".o"))
            if code != 0:
                faults.append("%s: %s does not compile with its own command:\n%s" % (library, source, text))
                continue
            header = source[:-len(".cpp")] + ".h"
            for name, body in sorted(PLANTS.items()):
                plant = os.path.join(scratch, "%s-%s.cpp" % (library, name.replace(" ", "-")))
                with open(plant, "w", encoding="utf-8") as f:
                    f.write('#include "%s"\n\n%s' % (header, body))
                code, text = run(entry, plant, plant + ".o")
                if code == 0:
                    faults.append("%s: a QLabel planted in a file of it (%s) compiled" % (library, name))
                elif "QLabel" not in text:
                    faults.append("%s: the plant (%s) failed, but not on QLabel:\n%s" % (library, name, text))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("a widget planted in a widget-free library does not compile (%s)" % ", ".join(sorted(LIBRARIES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
