#pragma once
// Initial letters of the Hanyu Pinyin readings of Chinese text, by which
// names are searched (typing "zs" finds 张三). Used by the client and by the
// server, which keeps the initials of member and staff names.

#include <QString>

// Initials of the first character of OneWord. An empty text gives an empty
// text; a first character outside U+4E00..U+9FA5 gives OneWord unchanged.
// Otherwise the lower-case initial of the character's first reading, and,
// unless OnlyOne, the initials of up to two further readings of a
// polyphonic character (行 gives "xh").
QString GetPYIndex(const QString &OneWord, bool OnlyOne);

// Initials of a whole text: every character above U+007F goes through
// GetPYIndex with OnlyOne (an ideograph becomes one letter, anything else
// stays as it is); ASCII characters are copied unchanged, case kept.
QString GetStrPYIndex(const QString &Str);
