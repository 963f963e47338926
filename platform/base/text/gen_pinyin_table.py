#!/usr/bin/env python3
"""Writes PinyinTable.cpp, the pinyin initials of U+4E00..U+9FA5.

Sources (Debian packages, installed only to regenerate the table):
  rime-data-pinyin-simp               /usr/share/rime-data/pinyin_simp.dict.yaml
  golang-github-mozillazg-go-pinyin-dev
      /usr/share/gocode/src/github.com/mozillazg/go-pinyin/pinyin_dict.go

A character listed in the Rime dictionary takes its readings from there,
most used first (by the dictionary's weight; equal weights keep file order).
Any other character takes the readings of the Unihan-derived go-pinyin
dictionary in its order. Each reading gives its first letter (tone marks
removed: zh, ch and sh give z, c and s); repeated letters are dropped and
at most three are kept. A few characters found in neither source are given
by hand below.

Usage: gen_pinyin_table.py [output]   (default: PinyinTable.cpp beside this file)
"""
import os
import re
import sys
import unicodedata

RIME = '/usr/share/rime-data/pinyin_simp.dict.yaml'
GO_PINYIN = '/usr/share/gocode/src/github.com/mozillazg/go-pinyin/pinyin_dict.go'
FIRST, LAST, SLOTS, PER_LINE = 0x4E00, 0x9FA5, 3, 20

# Compound unit characters take the initial of their first syllable
# (兙 shi-ke, 兡 bai-ke, 嗧 jia-lun, 瓧 shi-wa, 瓰 fen-wa, 瓱 mao-wa, 瓼 li-wa,
# 甅 li-wa); 桛 has only a Japanese reading (kasei), 烪 reads as its sound
# element 丞 (cheng).
BY_HAND = {'兙': 's', '兡': 'b', '嗧': 'j', '瓧': 's', '瓰': 'f', '瓱': 'm',
           '瓼': 'l', '甅': 'l', '桛': 'k', '烪': 'c'}

HEADER = '''\
// Pinyin initials of the CJK Unified Ideographs U+4E00..U+9FA5, three slots
// per character in code order: the initial of the first (most used) reading,
// then up to two initials of other readings, padded with blanks. Line k holds
// the 20 characters from U+4E00 + 20k.
//
// Generated, not edited by hand: common characters take their readings from
// the simplified-script pinyin dictionary of the Rime data (Debian package
// rime-data-pinyin-simp), ordered by its usage weights; the other characters
// take the readings of the Unihan-derived pinyin dictionary of go-pinyin
// (golang-github-mozillazg-go-pinyin-dev) in its order. Found in neither:
// eight compound unit characters (兙 兡 嗧 瓧 瓰 瓱 瓼 甅) take the initial of
// their first syllable; 桛 takes "k" (its Japanese reading, it has no
// Mandarin one) and 烪 "c" (its sound element 丞).
#include "platform/base/text/PinyinTable.h"

const char PinyinInitialsTable[PinyinInitialsTableSize + 1] =
'''


def initial(reading):
    s = unicodedata.normalize('NFD', reading.strip())
    return ''.join(c for c in s if not unicodedata.combining(c)).lower()[:1]


def rime_readings():
    readings, order, body = {}, 0, False
    with open(RIME, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line == '...':
                body = True
                continue
            if not body or not line or line.startswith('#'):
                continue
            parts = line.split('\t')
            if len(parts) < 2 or len(parts[0]) != 1:
                continue  # words, not single characters
            weight = int(parts[2]) if len(parts) > 2 and parts[2] else 0
            readings.setdefault(parts[0], []).append((-weight, order, parts[1]))
            order += 1
    return {ch: [r for _, _, r in sorted(v)] for ch, v in readings.items()}


def go_pinyin_readings():
    with open(GO_PINYIN, encoding='utf-8') as f:
        text = f.read()
    return {chr(int(m.group(1), 16)): m.group(2).split(',')
            for m in re.finditer(r'0x([0-9A-Fa-f]+): "([^"]*)"', text)}


def table():
    rime, go = rime_readings(), go_pinyin_readings()
    entries = []
    for cp in range(FIRST, LAST + 1):
        ch = chr(cp)
        if ch in BY_HAND:
            letters = [BY_HAND[ch]]
        else:
            letters = [initial(r) for r in rime.get(ch) or go.get(ch) or []]
        kept = []
        for c in letters:
            if c and c not in kept:
                kept.append(c)
        if not kept:
            sys.exit('no reading for U+%04X %s' % (cp, ch))
        if any(c not in 'abcdefghjklmnopqrstwxyz' for c in kept):
            sys.exit('unexpected initial for U+%04X %s: %s' % (cp, ch, kept))
        entries.append(''.join(kept[:SLOTS]).ljust(SLOTS))
    return entries


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'PinyinTable.cpp')
    entries = table()
    lines = [''.join(entries[i:i + PER_LINE]) for i in range(0, len(entries), PER_LINE)]
    with open(out, 'w', encoding='utf-8', newline='\n') as f:
        f.write(HEADER)
        for line in lines:
            f.write('    "%s"\n' % line)
        f.write('    ;\n')


if __name__ == '__main__':
    main()
