#!/usr/bin/env python3
"""Every box of the desk and the door where a number is typed is one of the
shared number boxes (core/lists/UiBuilder: amountBox, countBox, rateBox).

Walks the sources of every screen and dialog of both programs and reports:
  * a text box read as a number with the text's own conversion
    (`box->text().toDouble()` and the like) instead of ui::amountOf,
    ui::countOf or ui::rateOf;
  * a validator made outside the shared builder;
  * a plain text box (ui::lineEdit, new QLineEdit) whose name says it holds
    a number: its last part ends in an amount, price, quantity, rate,
    points, count, days, deposit or rent word (je, dj, sl, dzl, jf, cs, ts,
    yj, zj, znj, ws).
Exit status 1 with one line per finding, 0 when there is none.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweep  # noqa: E402

ROOTS = ("members", "backoffice", "gate", "core", "app")
# The builder itself, and the window-free routines (no boxes there).
EXEMPT_FILES = {os.path.join("core", "lists", "UiBuilder.cpp")}
EXEMPT_DIRS = (os.path.join("core", "logic") + os.sep,)

NUMBER_READ = re.compile(r"\btext\(\)\s*(?:\.\s*(?:trimmed|simplified)\(\)\s*)*\.\s*to(?:Double|Float|Int|UInt|LongLong|ULongLong|Short)\s*\(")
VALIDATOR = re.compile(r"\b(?:setValidator\s*\(|QIntValidator\b|QDoubleValidator\b|QRegularExpressionValidator\b|QRegExpValidator\b)")
PLAIN_BOX = re.compile(r"(?:ui::lineEdit\s*\([^,()]*,\s*\"(\w+)\"|named\s*\(\s*new\s+QLineEdit\b[^;]*?,\s*\"(\w+)\"\s*\)"
                       r"|setObjectName\s*\(\s*QStringLiteral\s*\(\s*\"(\w+)\"\s*\)\s*\)\s*;\s*//\s*QLineEdit)")
NUMBER_WORDS = ("je", "dj", "sl", "dzl", "jf", "cs", "ts", "yj", "zj", "znj", "ws")


def names_a_number(name):
    parts = [p for p in name.split("_") if p]
    if len(parts) < 2:
        return False  # "AdvEdit1", "Edit2": no name to go by
    last = re.sub(r"\d+$", "", parts[-1]).lower()
    return any(last.endswith(w) for w in NUMBER_WORDS)


def limited_later(text, at):
    """Whether the box built at `at` is assigned to a variable that the
    shared ui::limitAmountBox() then makes an amount box."""
    line_start = text.rfind("\n", 0, at) + 1
    assigned = re.search(r"(\w+)\s*=\s*$", text[line_start:at])
    return bool(assigned and re.search(r"ui::limitAmountBox\s*\(\s*" + re.escape(assigned.group(1)) + r"\b", text))


def findings(root):
    out = []
    for rel, text in sweep.sources(root, ROOTS, EXEMPT_FILES, EXEMPT_DIRS):
        for m in NUMBER_READ.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            out.append(f"{rel}:{line}: a box's text read as a number; read it with ui::amountOf/countOf/rateOf")
        for line in sorted({text.count("\n", 0, m.start()) + 1 for m in VALIDATOR.finditer(text)}):
            out.append(f"{rel}:{line}: a validator of its own; build the box with ui::amountBox/countBox/rateBox")
        for m in PLAIN_BOX.finditer(text):
            name = next(g for g in m.groups() if g)
            if names_a_number(name) and not limited_later(text, m.start()):
                line = text.count("\n", 0, m.start()) + 1
                out.append(f"{rel}:{line}: {name} holds a number but is a plain text box; "
                           "build it with ui::amountBox/countBox/rateBox")
    return out


# The cart line's discount box as it was once built and read, a box a
# screen made digits-only on its own, and a shared box: the first two must
# be found, the last must pass.
SELF_TEST = {
    "members/frontdesk/Line.cpp": (
        'AdvEdit_dzl = ui::lineEdit(change, "AdvEdit_dzl");\n'
        "const double rate = AdvEdit_dzl->text().toDouble();\n"),
    "backoffice/settings/Days.cpp": (
        'e->setValidator(new QIntValidator(0, 9999, e));\n'),
    "members/frontdesk/Good.cpp": (
        'AdvEdit_sl = ui::countBox(change, "AdvEdit_sl", 1);\n'
        "const int n = ui::countOf(AdvEdit_sl);\n"
        'AdvEdit_Bz = ui::lineEdit(change, "AdvEdit_Bz");\n'
        'AdvEdit_Ssje = ui::lineEdit(change, "AdvEdit_Ssje");\n'
        "ui::limitAmountBox(AdvEdit_Ssje, false);\n"),
}


EXPECTED = [
    "backoffice/settings/Days.cpp:1: a validator",
    "members/frontdesk/Line.cpp:2: a box's text read as a number",
    "members/frontdesk/Line.cpp:1: AdvEdit_dzl holds a number",
]


if __name__ == "__main__":
    sys.exit(sweep.main(findings, SELF_TEST, EXPECTED, "number box(es) outside the shared builder"))
