"""Counts of the code's shape, for a clean-up's before and after:

  screens  every dialog (a class deriving QDialog, also through a base of
           ours) and every other screen (a TF_ class deriving QWidget), and
           how many of them are in the documented form: the class's own
           body declares a `struct State` and a `render()`.
  long     the function bodies of the client and server sources longer than
           a limit (default 60 lines, from the line of the opening brace to
           that of the closing one), found by a brace-matching scan over the
           text with comments, strings and character literals blanked out;
           a lambda counts as part of the function it stands in.
  raw      the controls and layouts the client's screens make with `new`
           where core/lists/UiBuilder.h has a maker (a button, a label, a
           box, a row ...), by file; the builder's own file is left out.

  scripts/shape-counts.py screens [--list]
  scripts/shape-counts.py long [--over N]
  scripts/shape-counts.py raw [--list]
  scripts/shape-counts.py --self-test

It reads only; its figures are for reading, nothing checks them but its own
self-test, which plants a long function after a file's includes and raw
controls of every kind in a small tree and must count them all."""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir))
CLIENT = ["app", "backoffice", "core", "gate", "members", "report", "platform"]
SERVER = ["server", "contract"]
SOURCES = (".h", ".cpp")


def files(dirs, root=ROOT):
    for d in dirs:
        for base, _, names in os.walk(os.path.join(root, d)):
            for n in sorted(names):
                if n.endswith(SOURCES):
                    yield os.path.join(base, n)


PREPROCESSOR = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)


def blank(text):
    """The text with comments, strings, character literals and preprocessor
    lines replaced by spaces (new lines kept), so that braces in them do not
    count and a scope's head never begins with an `#include`."""
    return PREPROCESSOR.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), blank_literals(text))


def digit_separator(text, i):
    """Whether the quote at i separates digits (1'000, 0xFF'FF) instead of
    opening a character literal (which may carry a prefix: u'_', L'x')."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    word = text[j:i]
    return bool(word) and word not in ("u", "U", "L", "u8")


def blank_literals(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"' or (c == "'" and not digit_separator(text, i)):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def match_brace(text, i):
    """Index of the brace closing the one at i."""
    depth = 0
    for j in range(i, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(text) - 1


# ---- screens ------------------------------------------------------------------

CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;()]+)\{")


def classes():
    """name -> (bases, own body, file)"""
    found = {}
    for path in files(CLIENT):
        text = blank(open(path, encoding="utf-8").read())
        for m in CLASS.finditer(text):
            bases = [re.sub(r"\b(public|protected|private|virtual)\b", "", b).strip().split("::")[-1]
                     for b in m.group(2).split(",")]
            start = m.end() - 1
            found[m.group(1)] = (bases, text[start:match_brace(text, start) + 1], os.path.relpath(path, ROOT))
    return found


def derives(name, root, found, seen=()):
    if name == root:
        return True
    if name not in found or name in seen:
        return False
    return any(derives(b, root, found, seen + (name,)) for b in found[name][0])


def in_form(body):
    return bool(re.search(r"\bstruct\s+State\b", body) and re.search(r"\brender\s*\(", body))


def screens(listing):
    found = classes()
    dialogs = sorted(c for c in found if c != "QDialog" and derives(c, "QDialog", found))
    others = sorted(c for c in found if c.startswith("TF_") and c not in dialogs and derives(c, "QWidget", found))
    for title, names in (("dialogs", dialogs), ("other screens", others)):
        inside = [c for c in names if in_form(found[c][1])]
        print(f"{title}: {len(inside)} of {len(names)} in the form")
        if listing:
            for c in names:
                if c not in inside:
                    print(f"  outside: {c} ({found[c][2]})")


# ---- long functions -------------------------------------------------------------

NOT_FUNCTION = re.compile(r"^\s*(?:template\s*<[^{]*>\s*)?(?:class|struct|union|enum|namespace|extern)\b")
FUNCTION_END = re.compile(r"\)\s*(?:const|override|final|noexcept|mutable|->\s*[\w:<>,&*\s]+|\s)*$")
INIT_LIST = re.compile(r"\)\s*:\s*[\w:<>]+\s*[({]")


def long_rows(over, root=ROOT):
    rows = []
    for path in files(CLIENT + SERVER, root):
        text = blank(open(path, encoding="utf-8").read())
        scan_scope(text, 0, len(text), os.path.relpath(path, root), over, rows)
    return rows


def long_functions(over):
    rows = long_rows(over)
    for length, where, head in sorted(rows, reverse=True):
        print(f"{length:4d}  {where}  {head}")
    print(f"{len(rows)} function(s) over {over} lines")


def scan_scope(text, start, end, path, over, rows):
    """Walks a namespace or class scope: a brace after a declarator's ')' is
    a function body (measured, not entered), a class or namespace brace is
    entered, any other (an initializer, an enum) is passed over."""
    i, head_start = start, start
    while i < end:
        c = text[i]
        if c in ";}":
            head_start = i + 1
        elif c == "{":
            head = text[head_start:i]
            close = match_brace(text, i)
            if NOT_FUNCTION.search(head) and not head.rstrip().endswith(")"):
                if re.search(r"\b(class|struct|union|namespace|extern)\b", head) and "=" not in head:
                    scan_scope(text, i + 1, close, path, over, rows)
            elif FUNCTION_END.search(head) or INIT_LIST.search(head):
                if INIT_LIST.search(head) and not FUNCTION_END.search(head):
                    # a brace initializer in the list: the body is the next
                    # brace after the list's last member
                    i = close + 1
                    continue
                first = text.count("\n", 0, i) + 1
                last = text.count("\n", 0, close) + 1
                if last - first + 1 > over:
                    name = " ".join(head.split())[-90:]
                    rows.append((last - first + 1, f"{path}:{first}", name))
            i = close
            head_start = close + 1
        i += 1


# ---- raw constructions ------------------------------------------------------------

CONTROLS = ("QPushButton|QToolButton|QLabel|QLineEdit|QPlainTextEdit|QDateEdit|QDateTimeEdit|QComboBox|"
            "QCheckBox|QRadioButton|QSpinBox|QDoubleSpinBox|QTimeEdit|QGroupBox")
LAYOUTS = "QHBoxLayout|QVBoxLayout|QFormLayout|QGridLayout"


def raw_counts(root=ROOT):
    """(path, controls, layouts) of every client file that makes any."""
    rows = []
    for path in files([d for d in CLIENT if d != "platform"], root):
        if os.path.basename(path).startswith("UiBuilder."):
            continue
        text = blank(open(path, encoding="utf-8").read())
        counts = [len(re.findall(rf"\bnew\s+(?:{kinds})\s*[({{;,)]", text)) for kinds in (CONTROLS, LAYOUTS)]
        if any(counts):
            rows.append((os.path.relpath(path, root), *counts))
    return rows


def raw(listing):
    rows = raw_counts()
    if listing:
        for path, controls, layouts in rows:
            print(f"{controls:4d} {layouts:4d}  {path}")
    print(f"{sum(r[1] for r in rows)} controls and {sum(r[2] for r in rows)} layouts made with new")


# ---- self-test ------------------------------------------------------------------

# A long function in the first namespace of a file that opens with includes
# (and a define with a brace in it), after a short one with prefixed
# character literals (one of them a brace), and a control of
# each kind the builder makes, the two once forgotten among them.
_BODY = "".join(f"    total += {k};\n" for k in range(101))
SELF_TEST = {
    "server/Long.cpp": (
        '#include "Long.h"\n#include <QString>\n#define OPEN {\n\nnamespace {\n\n'
        "bool isOpen(QChar c)\n{\n    return c == u'{' || c == u'_';\n}\n\n"
        "int planted(int total)\n{\n" + _BODY + "    return total;\n}\n\n} // namespace\n"),
    "members/Raw.cpp": (
        "#include <QtWidgets>\nnamespace screens {\nvoid build(QWidget *w)\n{\n"
        + "".join(f"    new {k}(w);\n" for k in CONTROLS.split("|"))
        + '    named(new QDateTimeEdit, "AdvDateTimePicker1");\n'
        + "    new QHBoxLayout(w);\n}\n}\n"),
}


def self_findings(root):
    found = [f"long {where} {length}" for length, where, _ in long_rows(100, root)]
    found += [f"raw {path} {controls} {layouts}" for path, controls, layouts in raw_counts(root)]
    return found


SELF_EXPECTED = [
    "long server/Long.cpp:13 104",
    f"raw members/Raw.cpp {len(CONTROLS.split('|')) + 1} 1",
]


def main(argv):
    if argv[:1] == ["--self-test"]:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import sweep

        return sweep.self_test(self_findings, SELF_TEST, SELF_EXPECTED)
    if argv[:1] == ["screens"]:
        screens("--list" in argv)
    elif argv[:1] == ["long"]:
        over = int(argv[argv.index("--over") + 1]) if "--over" in argv else 60
        long_functions(over)
    elif argv[:1] == ["raw"]:
        raw("--list" in argv)
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
