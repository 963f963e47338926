#pragma once
// The initials table behind GetPYIndex; see PinyinTable.cpp for its layout
// and where its content comes from.

constexpr char32_t PinyinTableFirst = 0x4E00;
constexpr char32_t PinyinTableLast = 0x9FA5;
constexpr int PinyinTableSlots = 3; // initials per character
constexpr int PinyinInitialsTableSize = int(PinyinTableLast - PinyinTableFirst + 1) * PinyinTableSlots;

extern const char PinyinInitialsTable[PinyinInitialsTableSize + 1];
