#!/usr/bin/env python3
"""Every box of the desk and the door where a text is typed says how much it
takes, from the contract's declared sizes (core/lists/UiBuilder.h).

Walks the sources of every screen and dialog of both programs and reports:
  * a text box made without a size: ui::lineEdit() or ui::plainTextEdit()
    without one, or a QLineEdit / QPlainTextEdit constructed directly that
    is neither read-only nor limited afterwards (screen::limitTo,
    ui::limitAmountBox);
  * a size written as a number (ui::lineEdit(p, "X", 50),
    setMaxLength(50)): a second copy of a column's size that drifts from
    the server's; take it from the layout, packets::textSize(),
    columns::size() or a shared constant.
A box whose text is kept in no sized column (a search, a filter, a password
checked or stored hashed, a path, a setting of the local file) says so
with ui::kNotSaved. The number boxes (ui::amountBox, countBox, rateBox)
carry their own length and are not text boxes here.
Exit status 1 with one line per finding, 0 when there is none.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweep  # noqa: E402

ROOTS = ("members", "backoffice", "gate", "core", "app")
EXEMPT_FILES = {
    # The builder itself.
    os.path.join("core", "lists", "UiBuilder.cpp"),
    # Boxes kept in the local settings file only (payment accounts), a
    # value list kept in an unsized text column, a message that is sent:
    # no sized column behind any of them.
    os.path.join("backoffice", "settings", "TF_PaySetup.cpp"),
    os.path.join("core", "deskshell", "p_Ys_Set.cpp"),
    os.path.join("core", "sms", "TF_Send_SMS.cpp"),
}
EXEMPT_DIRS = (os.path.join("core", "logic") + os.sep,)

# ui::lineEdit(parent, "Name"[, size...]) and ui::plainTextEdit(...): the
# arguments up to the closing parenthesis, nested calls allowed one deep.
BUILT = re.compile(r"\bui::(lineEdit|plainTextEdit)\s*\(((?:[^()]|\([^()]*\))*)\)")
RAW = re.compile(r"(?:(\w+(?:\[\w+\])?)\s*=\s*)?(?:ui::|screen::)?(?:named\s*\(\s*)?new\s+(QLineEdit|QPlainTextEdit)\b")
LITERAL_MAX = re.compile(r"\bsetMaxLength\s*\(\s*\d+\s*\)")


def split_args(text):
    args, depth, cur = [], 0, ""
    for ch in text:
        if ch == "," and depth == 0:
            args.append(cur.strip())
            cur = ""
            continue
        depth += ch == "("
        depth -= ch == ")"
        cur += ch
    args.append(cur.strip())
    return args


def limited_later(text, var):
    if not var:
        return False
    v = re.escape(var)
    return bool(re.search(r"\b" + v + r"\s*->\s*setReadOnly\s*\(\s*true\s*\)", text)
                or re.search(r"\b(?:screen::limitTo|ui::limitAmountBox)\s*\(\s*" + v + r"\b", text))


def findings(root):
    out = []
    for rel, text in sweep.sources(root, ROOTS, EXEMPT_FILES, EXEMPT_DIRS):

        def line_of(at):
            return text.count("\n", 0, at) + 1

        for m in BUILT.finditer(text):
            args = split_args(m.group(2))
            name = args[1] if len(args) > 1 else "?"
            if len(args) < 3:
                out.append(f"{rel}:{line_of(m.start())}: {name} takes any length; give it its field's size "
                           "or ui::kNotSaved")
            elif len(args) == 3 and re.fullmatch(r"\d+", args[2]):
                out.append(f"{rel}:{line_of(m.start())}: {name} has its size written as a number; "
                           "take it from the contract")
        for m in RAW.finditer(text):
            if not limited_later(text, m.group(1)):
                out.append(f"{rel}:{line_of(m.start())}: a {m.group(2)} made outside the builder takes any "
                           "length; build it with ui::lineEdit/plainTextEdit and its size")
        for m in LITERAL_MAX.finditer(text):
            out.append(f"{rel}:{line_of(m.start())}: a size written as a number; take it from the contract")
    return out


# A remark box as it was once built, one with its column's size copied in,
# a plain box made by hand, and the sized and declared forms: the first
# three must be found, the rest must pass.
SELF_TEST = {
    "members/lockers/Rent.cpp": (
        'AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz");\n'
        'AdvEdit_Mc = ui::lineEdit(this, "AdvEdit_Mc", 50);\n'),
    "backoffice/settings/Group.cpp": (
        'auto *e = new QLineEdit(this);\n'
        'Memo1 = ui::named(new QPlainTextEdit(this), "Memo1");\n'
        'e->setMaxLength(20);\n'),
    "members/frontdesk/Good.cpp": (
        'AdvEdit_Bz = ui::lineEdit(pay, "AdvEdit_Bz", packets::saleHeaderFields(), "bz");\n'
        'AdvEdit1 = ui::lineEdit(goodsBox, "AdvEdit1", ui::kNotSaved);\n'
        'AdvEdit_Mc = ui::lineEdit(this, "AdvEdit_Mc", columns::size("Users", "U_Name"));\n'
        'Memo2 = ui::plainTextEdit(this, "Memo2", columns::size("SMS_SYS", "hysr_nr"));\n'
        'Memo3 = ui::named(new QPlainTextEdit(this), "Memo3");\n'
        'Memo3->setReadOnly(true);\n'
        'Edit4 = new QLineEdit(this);\n'
        'ui::limitAmountBox(Edit4, false);\n'),
}


EXPECTED = [
    "backoffice/settings/Group.cpp:1: a QLineEdit made outside",
    "backoffice/settings/Group.cpp:2: a QPlainTextEdit made outside",
    "backoffice/settings/Group.cpp:3: a size written as a number",
    'members/lockers/Rent.cpp:1: "AdvEdit_Bz" takes any length',
    'members/lockers/Rent.cpp:2: "AdvEdit_Mc" has its size written as a number',
]


if __name__ == "__main__":
    sys.exit(sweep.main(findings, SELF_TEST, EXPECTED, "text box(es) without their size"))
