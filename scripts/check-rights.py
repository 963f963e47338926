"""Every permission check names its item from the contract's table
(contract/PermissionItems.h, qx::item::...), on the desk, the door and the
server alike: no item written as a number, no screen's own constant for an
item, and no permission string read apart from the shell's check.

  scripts/check-rights.py [ROOT]
  scripts/check-rights.py --self-test
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweep  # noqa: E402

ROOTS = ["app", "backoffice", "core", "gate", "members", "server"]
# The shell's check and the log-in that fills the strings.
EXEMPT_FILES = {"core/public/Permissions.cpp", "core/shell/Login.cpp"}

NUMBERED_CHECK = re.compile(r"\b(?:Check_Qx|Qx_Allowed)\s*\(\s*[^,()]+,\s*\d")
# At file scope or local to a function, constexpr or plain const.
OWN_CONSTANT = re.compile(r"\b(?:static\s+)?(?:constexpr|const)\s+(?:int|qint32)\s+(k(?:Qx|\w*Item)\w*)\s*[={]")
STRING_READ = re.compile(r"\bQx\s*\[")


def findings(root):
    out = []
    for rel, text in sweep.sources(root, ROOTS, EXEMPT_FILES):

        def line_of(m):
            return text.count("\n", 0, m.start()) + 1

        for m in NUMBERED_CHECK.finditer(text):
            out.append(f"{rel}:{line_of(m)}: a permission item written as a number; name it (qx::item::...)")
        for m in OWN_CONSTANT.finditer(text):
            out.append(f"{rel}:{line_of(m)}: {m.group(1)} names a permission item of its own; "
                       "use the contract's qx::item::...")
        if not rel.startswith("core/state/"):
            for m in STRING_READ.finditer(text):
                out.append(f"{rel}:{line_of(m)}: a permission string read directly; check it with Qx_Allowed")
    return out


# The three ways an item once got checked, and the named check that passes.
SELF_TEST = {
    "members/records/Page.cpp": (
        "if (!Check_Qx(qx::Hygl, 6))\n"
        "    return;\n"),
    "members/frontdesk/Sale.cpp": (
        "constexpr int kQxPrice = 22;\n"
        'bool allowed(int item) { return Qx[qx::Hyxf].mid(item - 1, 1) != "0"; }\n'),
    "backoffice/goods/List.cpp": (
        "void TF_List::exportClick()\n"
        "{\n"
        "    const int kExportItem = 6;\n"
        "    static const int kQxPrint{6};\n"
        "    const int columnItem = 2; // a grid column, no right\n"
        "}\n"),
    "server/methods/Init.cpp": (
        "if (!qx::granted(rights, qx::item::Xtsz_Xtcsh))\n"
        "    return a.fail(QString());\n"
        "if (Check_Qx(qx::Hygl, qx::item::Hygl_Dcdy)) // item 6\n"
        "    SaveExcel(grid);\n"),
}

EXPECTED = [
    "members/records/Page.cpp:1: a permission item written as a number",
    "members/frontdesk/Sale.cpp:1: kQxPrice names a permission item",
    "members/frontdesk/Sale.cpp:2: a permission string read directly",
    "backoffice/goods/List.cpp:3: kExportItem names a permission item",
    "backoffice/goods/List.cpp:4: kQxPrint names a permission item",
]


if __name__ == "__main__":
    sys.exit(sweep.main(findings, SELF_TEST, EXPECTED, "permission check(s) outside the contract's table"))
