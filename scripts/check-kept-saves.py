#!/usr/bin/env python3
"""Every save of the desk and the door keeps its request id until its
outcome is known (core/net/CallPath.h: SameSave, keptSave), so that a save
whose reply the link lost, made again, is answered from what the server
recorded instead of being booked a second time.

Walks the sources of both programs and reports a saving call made where no
SameSave is open:
  * a call of a saving method of the contract (a "write" method of
    contract/methods.def) on the server proxy: s.Update_Hyjf(...);
  * a saving method handed to a routine that calls it:
    &TServerMethods1Client::Update_Ygcz;
  * Exec_SQL(...), the batch of statements that saves;
  * a call of a routine that saves for its caller (SAVES_FOR_CALLER): the
    routine itself holds none, each caller holds one.
A SameSave counts where it is open at the call: declared before it in a
block that has not closed (the call may be in a lambda within that block).
Exit status 1 with one line per finding, 0 when there is none.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweep  # noqa: E402

ROOTS = ("members", "backoffice", "gate", "core", "app", "report")
EXEMPT_FILES = {
    # The call path itself: Exec_SQL, and the quiet sign-in of a reconnect.
    os.path.join("core", "net", "CallPath.cpp"),
    # The messages' workers run on threads of their own, and no operator
    # repeats what they save; the call path's own repeat carries its id.
    os.path.join("core", "sms", "SmsWorkers.cpp"),
}
EXEMPT_CALLS = {
    # The operator's sign-in: a session, not a booking; made again it is a
    # new sign-in.
    (os.path.join("core", "shell", "Login.cpp"), "czydl"),
}
# Routines that make a save for their callers, by file: the callers hold
# the SameSave (the check-in's is kept per member by the check-in itself).
SAVES_FOR_CALLER = {
    os.path.join("members", "logic", "FrontDeskLogic.cpp"): ("Update_HySk",),
}
# Routines that open the SameSave for the call handed to them, by file: a
# saving call within their arguments is kept (the money dialogs' send).
KEEPS_WHAT_IT_IS_HANDED = {
    os.path.join("members", "money", "MoneyDialogs.cpp"): ("send",),
}

LITERAL = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])+\'')
PROXY = re.compile(r"\bTServerMethods1Client\s*[&*]\s*(\w+)")
SAME_SAVE = re.compile(r"\bSameSave\s+\w+\s*[({]")
NAMESPACE = re.compile(r"\b(?:namespace(?:\s+[\w:]+)?|extern\s+\"C\")\s*$")
DECLARED = re.compile(r"\b(?:bool|int|void|auto|CallOutcome|QString)\s+(?:[\w:]+::)?$")


def blank(text):
    """Comments and the insides of literals blanked, lines kept."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"^\s*#[^\n]*", "", text, flags=re.M)
    text = re.sub(r"//[^\n]*", "", text)
    return LITERAL.sub(lambda m: m.group(0)[0] * 2, text)


def write_methods(root):
    names = []
    with open(os.path.join(root, "contract", "methods.def"), encoding="utf-8") as fh:
        for line in fh:
            parts = line.split()
            if len(parts) >= 2 and not parts[0].startswith("#") and parts[1] == "write":
                names.append(parts[0])
    return names


def saving_calls(text, writes, routines):
    """(offset, what) of every saving call in the blanked text."""
    proxies = set(PROXY.findall(text)) | {"_Server"}
    alt = "|".join(map(re.escape, writes))
    found = []
    for m in re.finditer(r"\b(" + "|".join(map(re.escape, proxies)) + r")\s*(?:\.|->)\s*(" + alt + r")\s*\(", text):
        found.append((m.start(2), m.group(2)))
    for m in re.finditer(r"&\s*TServerMethods1Client\s*::\s*(" + alt + r")\b", text):
        found.append((m.start(1), m.group(1)))
    for name in ("Exec_SQL",) + tuple(routines):
        for m in re.finditer(r"(?<![\w.>:&])" + re.escape(name) + r"\s*\(", text):
            if not DECLARED.search(text[max(0, m.start() - 40):m.start()]):
                found.append((m.start(), name))
    return sorted(found)


def unkept(text, calls):
    """(offset, what, function) of the calls made where no SameSave is open.
    Namespace braces are no depth; a name at depth 0 is a declaration."""
    events = sorted([(m.start(), "save") for m in SAME_SAVE.finditer(text)]
                    + [(i, c) for i, c in enumerate(text) if c in "{}"]
                    + [(at, what) for at, what in calls], key=lambda e: e[0])
    marks = []   # the depths at which the open SameSaves were declared
    kinds = []   # per open brace: whether it counts as depth
    depth = 0
    func = ""    # the function whose body is open
    top = 0      # where the text before the next top-level brace starts
    out = []
    for at, ev in events:
        if ev == "{":
            counted = not NAMESPACE.search(text[max(0, at - 80):at].rstrip())
            kinds.append(counted)
            if not counted:
                top = at + 1
                continue
            if depth == 0:
                m = re.search(r"(~?\w+)\s*\(", text[top:at].split(";")[-1])
                func = m.group(1) if m else ""
            depth += 1
        elif ev == "}":
            if kinds and kinds.pop():
                depth -= 1
                marks = [d for d in marks if d <= depth]
            if depth == 0:
                top = at + 1
        elif ev == "save":
            marks.append(depth)
        elif depth > 0 and not marks:
            out.append((at, ev, func))
    return out


def handed_to(text, names):
    """The spans of the arguments of the calls of `names`."""
    spans = []
    for name in names:
        for m in re.finditer(r"(?<![\w.>:])" + re.escape(name) + r"\s*\(", text):
            depth, i = 0, m.end() - 1
            while i < len(text):
                depth += {"(": 1, ")": -1}.get(text[i], 0)
                if depth == 0:
                    break
                i += 1
            spans.append((m.end(), i))
    return spans


def findings(root):
    writes = write_methods(root)
    routines = [n for names in SAVES_FOR_CALLER.values() for n in names]
    out = []
    for rel, text in sweep.sources(root, ROOTS, EXEMPT_FILES, prepare=blank):
        spans = handed_to(text, KEEPS_WHAT_IT_IS_HANDED.get(rel, ()))
        for at, what, func in unkept(text, saving_calls(text, writes, routines)):
            if func in SAVES_FOR_CALLER.get(rel, ()) or (rel, what) in EXEMPT_CALLS:
                continue
            if any(a <= at < b for a, b in spans):
                continue
            line = text.count("\n", 0, at) + 1
            out.append(f"{rel}:{line}: {what} is saved without a kept id; open a SameSave on "
                       "keptSave(key) around it")
    return out


# A small contract, a points change with its kept id taken out, a batch
# saved after its SameSave closed, a locker method handed on without one,
# a check-in routine's caller holding none and a money dialog's call made
# past its send; beside them the kept forms, a read, and the names in a
# comment and a text: the first five must be found, the rest must pass.
SELF_TEST = {
    "contract/methods.def": (
        "# name kind params\n"
        "Exe_SQL        write  SqlStr:T\n"
        "GetSearchData  read   SqlStr:T &V1:P\n"
        "Update_HySk    write  v0:P\n"
        "Update_Ygcz    write  v0:P\n"
        "Update_Hyjf    write  hykh:T jf:I zt:I bz:T Chain_ID:T &dqjf:I\n"),
    "members/money/Points.cpp": (
        "namespace money {\n"
        "bool adjust(const QString &card)\n"
        "{\n"
        "    int after = 0;\n"
        "    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hyjf(r, card, 5, 1, \"\", \"01\", after); });\n"
        "}\n"
        "bool adjustKept(const QString &card)\n"
        "{\n"
        "    int after = 0;\n"
        "    SameSave same(keptSave(QStringLiteral(\"points:\") + card));\n"
        "    return CallServer([&](TServerMethods1Client &s, QString &r) {\n"
        "        return s.Update_Hyjf(r, card, 5, 1, QString(), QString(), after);\n"
        "    });\n"
        "}\n"
        "} // namespace money\n"),
    "backoffice/settings/Other.cpp": (
        "void TF_Other::save()\n"
        "{\n"
        "    {\n"
        "        SameSave same(keptSave(QStringLiteral(\"other\")));\n"
        "    }\n"
        "    if (!Exec_SQL(sql))\n"
        "        return;\n"
        "    // Exec_SQL(sql) once more would book it twice\n"
        "    msg::info(\"Exec_SQL(\");\n"
        "    CallServer([&](TServerMethods1Client &p, QString &r) { return p.GetSearchData(r, sql, v); });\n"
        "}\n"),
    "members/lockers/Rent.cpp": (
        "void TF_Rent::save()\n"
        "{\n"
        "    if (!sendLockerPacket(&TServerMethods1Client::Update_Ygcz, CDS))\n"
        "        return;\n"
        "}\n"
        "void TF_Rent::saveKept()\n"
        "{\n"
        "    SameSave same(keptSave(QStringLiteral(\"lockerrent:\") + m_in.card));\n"
        "    if (!sendLockerPacket(&TServerMethods1Client::Update_Ygcz, CDS))\n"
        "        return;\n"
        "}\n"),
    "members/logic/FrontDeskLogic.cpp": (
        "bool Update_HySk(const DataSet &packet, QString *message)\n"
        "{\n"
        "    const Packet p = packet.toPacket();\n"
        "    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_HySk(r, p); }, {}, message);\n"
        "}\n"
        "CheckinOutcome RunCheckin(const CheckinMember &m)\n"
        "{\n"
        "    if (!Update_HySk(packet, &message))\n"
        "        return CheckinOutcome::Refused;\n"
        "    {\n"
        "        SameSave same(keptSave(QStringLiteral(\"checkin:\") + m.hykh));\n"
        "        if (!Update_HySk(packet, &message))\n"
        "            return CheckinOutcome::Refused;\n"
        "    }\n"
        "}\n"),
    "members/money/MoneyDialogs.cpp": (
        "void TF_Hycz::save()\n"
        "{\n"
        "    if (!send([](TServerMethods1Client &s, QString &m, const Packet &p) { return s.Update_Ygcz(m, p); }))\n"
        "        return;\n"
        "    CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Ygcz(r, p); });\n"
        "}\n"),
}


EXPECTED = [
    "backoffice/settings/Other.cpp:6: Exec_SQL is saved without a kept id",
    "members/logic/FrontDeskLogic.cpp:8: Update_HySk is saved without a kept id",
    "members/lockers/Rent.cpp:3: Update_Ygcz is saved without a kept id",
    "members/money/MoneyDialogs.cpp:5: Update_Ygcz is saved without a kept id",
    "members/money/Points.cpp:5: Update_Hyjf is saved without a kept id",
]


if __name__ == "__main__":
    sys.exit(sweep.main(findings, SELF_TEST, EXPECTED, "save(s) without a kept id"))
