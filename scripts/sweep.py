"""The shared frame of the source sweeps (check-number-boxes.py,
check-text-boxes.py): a sweep gives its findings routine, the small tree it
plants for its self-test and the findings that tree must give."""
import os
import re
import sys
import tempfile


def strip_comments(text):
    """The text without comments and include lines, its lines kept."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"^\s*#\s*include[^\n]*", "", text, flags=re.M)
    return re.sub(r"//[^\n]*", "", text)


def sources(root, tops, exempt=(), exempt_dirs=(), prepare=None):
    """(path relative to root, text) of every C++ source under the folders
    `tops`, but the files named in `exempt` and those under the folders
    `exempt_dirs` (relative paths ending in a separator); the text is
    `prepare`d, by default stripped of comments."""
    for top in tops:
        for dirpath, _dirs, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, root)
                if rel in exempt or rel.startswith(tuple(exempt_dirs)):
                    continue
                with open(path, encoding="utf-8") as fh:
                    yield rel, (prepare or strip_comments)(fh.read())


def self_test(findings, planted, expected):
    with tempfile.TemporaryDirectory() as tmp:
        for rel, text in planted.items():
            path = os.path.join(tmp, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text)
        found = findings(tmp)
    missing = [e for e in expected if not any(f.startswith(e) for f in found)]
    extra = [f for f in found if not any(f.startswith(e) for e in expected)]
    for m in missing:
        print("not found:", m)
    for e in extra:
        print("found wrongly:", e)
    return 1 if missing or extra or len(found) != len(expected) else 0


def main(findings, planted, expected, what):
    """`what` names a finding in the closing count: "text box(es) without their size"."""
    if sys.argv[1:] == ["--self-test"]:
        return self_test(findings, planted, expected)
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), os.pardir)
    found = findings(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} {what}", file=sys.stderr)
        return 1
    return 0
