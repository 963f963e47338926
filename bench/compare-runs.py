#!/usr/bin/env python3
"""Compares the verdicts of two benchmark runs, line by line.

    bench/compare-runs.py RUN_A RUN_B

Each run is a folder of <program>.log files (bench/run-all.sh writes them)
or one file with every program's output. A verdict line reads
    VERDICT <name>: met|missed|unsure <figures>
and is keyed by its program (the log's name) and <name>. Prints every
goal with both verdicts and their first figure, marks the ones that differ
or lie in one run only, and exits 1 when any does (2 on a usage error).
"""
import os
import re
import sys

LINE = re.compile(r'^VERDICT (?P<name>.+?): (?P<verdict>met|missed|unsure)\b ?(?P<figures>.*)$')


def verdicts(path):
    """{(program, name): (verdict, figures)} of one run."""
    if os.path.isdir(path):
        files = sorted(os.path.join(path, f) for f in os.listdir(path) if f.endswith('.log'))
    elif os.path.isfile(path):
        files = [path]
    else:
        sys.exit(f'{path}: no such run')
    out = {}
    for f in files:
        program = os.path.splitext(os.path.basename(f))[0]
        with open(f, encoding='utf-8', errors='replace') as text:
            for line in text:
                m = LINE.match(line.rstrip('\n'))
                if m:
                    out[(program, m['name'])] = (m['verdict'], m['figures'])
    return out


def headline(figures):
    """The figure a reader compares first: up to the first ';' or '('."""
    return re.split(r'[;(]', figures, maxsplit=1)[0].strip()


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    a, b = verdicts(argv[1]), verdicts(argv[2])
    if not a and not b:
        print('no verdict lines in either run', file=sys.stderr)
        return 2
    differ = 0
    width = max(len(f'{p} / {n}') for p, n in a.keys() | b.keys())
    print(f'{"goal":<{width}}  {"run A":<8} {"run B":<8} figures A | figures B')
    for key in sorted(a.keys() | b.keys()):
        va, fa = a.get(key, ('-', ''))
        vb, fb = b.get(key, ('-', ''))
        mark = '' if va == vb else '   <-- differs'
        differ += va != vb
        print(f'{key[0] + " / " + key[1]:<{width}}  {va:<8} {vb:<8} {headline(fa)} | {headline(fb)}{mark}')
    counts = {}
    for run, v in (('A', a), ('B', b)):
        for verdict, _ in v.values():
            counts[(run, verdict)] = counts.get((run, verdict), 0) + 1
    for run in 'AB':
        print(f'run {run}: ' + ', '.join(f'{counts.get((run, w), 0)} {w}' for w in ('met', 'missed', 'unsure')))
    print(f'{differ} verdict(s) differ' if differ else 'every verdict the same in both runs')
    return 1 if differ else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
