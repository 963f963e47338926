#pragma once
// A reversible scrambler for short settings values (the IC-card password,
// payment account identifiers) so that they do not stand readable in an INI
// file. It hides values from casual reading only; it is no cipher.
//
// Scrambled form: upper-case hexadecimal, a random start byte and then one
// byte per character, so n characters give 2 + 2n digits. Only characters
// with codes 1 to 254 survive the round trip.

#include <QString>

// The default key, used when the key is empty.
inline constexpr char ScramblerDefaultKey[] = "mokrav";

// Scrambles Src with Key (its characters used in turn, cyclically); the same
// text scrambles differently each time.
QString EncrypStr(const QString &Src, const QString &Key);

// Restores a text scrambled with the same key. A wrong key gives a different
// text, not an error. Empty, odd-length or non-hexadecimal input gives an
// empty text.
QString UncrypStr(const QString &Src, const QString &Key);
