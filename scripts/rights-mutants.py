#!/usr/bin/env python3
"""Removes one permission check at a time and shows that the rights test
notices: every Check_Qx(...) call of the client's screens is replaced by
`true` in turn, the rights test is rebuilt and run, and the file is put
back. A mutant the test does not fail is reported.

    scripts/rights-mutants.py [--build DIR] [--sample N] [--seed S] [--timeout SECS]

Without --sample every call is tried. Run it from the worktree's root after
a build of DIR (default build-test).
"""
import argparse
import os
import random
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("core", "members", "backoffice")
TARGET = "e2e_tst_rights"
CALL = re.compile(r"\bCheck_Qx\(")


def call_sites():
    """(path, offset of the call, end offset) for every Check_Qx call outside its definition."""
    sites = []
    for folder in FOLDERS:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(files):
                if not name.endswith(".cpp"):
                    continue
                path = os.path.join(base, name)
                text = open(path, encoding="utf-8").read()
                for m in CALL.finditer(text):
                    line_start = text.rfind("\n", 0, m.start()) + 1
                    line = text[line_start:text.find("\n", m.start())]
                    if line.lstrip().startswith("bool Check_Qx") or line.lstrip().startswith("//"):
                        continue
                    depth, i = 0, m.end() - 1
                    while i < len(text):
                        if text[i] == "(":
                            depth += 1
                        elif text[i] == ")":
                            depth -= 1
                            if depth == 0:
                                break
                        i += 1
                    sites.append((path, m.start(), i + 1))
    return sorted(sites)


def run(cmd, timeout):
    try:
        return subprocess.run(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return "timeout"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build-test")
    ap.add_argument("--sample", type=int, default=0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=int, default=600)
    args = ap.parse_args()
    sites = call_sites()
    chosen = sites
    if args.sample and args.sample < len(sites):
        chosen = sorted(random.Random(args.seed).sample(sites, args.sample))
    print(f"{len(sites)} Check_Qx calls, trying {len(chosen)}", flush=True)
    test = os.path.join(args.build, "bin", TARGET)
    if not os.path.exists(test):
        test = os.path.join(args.build, "tests", TARGET)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0", PRANA_TEST="1")
    survived = []
    for path, start, end in chosen:
        original = open(path, encoding="utf-8").read()
        call = original[start:end]
        line = original.count("\n", 0, start) + 1
        where = f"{os.path.relpath(path, ROOT)}:{line} {call}"
        began = time.time()
        try:
            open(path, "w", encoding="utf-8").write(original[:start] + "true" + original[end:])
            built = run(["cmake", "--build", args.build, "-j6", "--target", TARGET], args.timeout)
            if built != 0:
                print(f"BUILD FAILED ({built}) {where}", flush=True)
                survived.append(where + " (not built)")
                continue
            try:
                rc = subprocess.run([test, "everyGuardedControl"], cwd=ROOT, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, timeout=args.timeout).returncode
            except subprocess.TimeoutExpired:
                rc = "timeout"
            verdict = "caught" if rc != 0 else "SURVIVED"
            if rc == 0:
                survived.append(where)
            print(f"{verdict} ({int(time.time() - began)} s) {where}", flush=True)
        finally:
            open(path, "w", encoding="utf-8").write(original)
    print("rebuilding the unchanged sources", flush=True)
    run(["cmake", "--build", args.build, "-j6", "--target", TARGET], args.timeout)
    print(f"{len(chosen) - len(survived)} of {len(chosen)} caught")
    for s in survived:
        print("survived:", s)
    return 1 if survived else 0


if __name__ == "__main__":
    sys.exit(main())
