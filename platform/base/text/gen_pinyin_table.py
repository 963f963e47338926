#!/usr/bin/env python3
"""Writes PinyinTable.cpp, the pinyin initials of U+4E00..U+9FA5.

Sources (Debian packages, installed only to regenerate the table):
  rime-data-pinyin-simp               /usr/share/rime-data/pinyin_simp.dict.yaml
  golang-github-mozillazg-go-pinyin-dev
      /usr/share/gocode/src/github.com/mozillazg/go-pinyin/pinyin_dict.go

A character listed in the Rime dictionary takes its readings from there,
most used first. How much a reading is used is the weight the dictionary
gives the character alone in that reading plus the weights of every word of
the dictionary in which the character takes that reading: the weight of the
character alone ranks some rare readings first (伽 ga before jia, 咖 ga
before ka, 尾 yi, 纤 qian), while the words a person types (瑜伽, 咖啡,
尾巴, 纤维) show the reading in use. Equal sums keep the weight of the
character alone, then file order. FIRST_BY_HAND names the few characters
whose usual reading is set by hand.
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

# Characters whose first reading is set by hand, the others keeping the
# dictionary's order: 长 alone reads chang (its zhang words are mostly titles,
# 校长 部长, which outweigh it); 俞 is the surname Yu (the dictionary weighs
# the literary shu equally and has no word to tell them apart); 镐 is the
# pickaxe gao (十字镐), its hao words name an ancient capital.
FIRST_BY_HAND = {'长': 'chang', '俞': 'yu', '镐': 'gao'}

HEADER = '''\
// Pinyin initials of the CJK Unified Ideographs U+4E00..U+9FA5, three slots
// per character in code order: the initial of the first (most used) reading,
// then up to two initials of other readings, padded with blanks. Line k holds
// the 20 characters from U+4E00 + 20k.
//
// Generated, not edited by hand: common characters take their readings from
// the simplified-script pinyin dictionary of the Rime data (Debian package
// rime-data-pinyin-simp), ordered by use (the weight of the character alone
// plus the weights of the words it takes the reading in; 长, 俞 and 镐 are
// put to chang, yu and gao by hand); the other characters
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
    alone, order, used, body = {}, {}, {}, False
    with open(RIME, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line == '...':
                body = True
                continue
            if not body or not line or line.startswith('#'):
                continue
            parts = line.split('\t')
            if len(parts) < 2:
                continue
            weight = int(parts[2]) if len(parts) > 2 and parts[2] else 0
            text, syllables = parts[0], parts[1].split(' ')
            if len(text) == 1:
                alone.setdefault(text, {}).setdefault(parts[1], weight)
                order.setdefault((text, parts[1]), len(order))
            elif len(syllables) == len(text):
                for ch, syl in zip(text, syllables):
                    used[(ch, syl)] = used.get((ch, syl), 0) + weight
    out = {}
    for ch, readings in alone.items():
        def rank(r):
            return (-(readings[r] + used.get((ch, r), 0)), -readings[r], order[(ch, r)])
        ranked = sorted(readings, key=rank)
        first = FIRST_BY_HAND.get(ch)
        if first is not None:
            if first not in ranked:
                sys.exit('%s has no reading %s' % (ch, first))
            ranked.remove(first)
            ranked.insert(0, first)
        out[ch] = ranked
    return out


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
