#pragma once
// Text in the receipt printer's code page. The printers take GBK (the
// Chinese ANSI code page, 936); everything the programs hold is Unicode.
// Column widths on the receipt paper are counted in bytes of this encoding:
// a Chinese character takes two columns, an ASCII character one.

#include <QByteArray>
#include <QString>

namespace gbk {

// Unicode text as GBK bytes. A character GBK cannot hold becomes "?",
// as the Windows conversion does.
QByteArray toAnsi(const QString &text);
// GBK bytes as Unicode text. A byte sequence that is not GBK becomes U+FFFD.
QString fromAnsi(const QByteArray &bytes);
// Length of the text in GBK bytes (its width in receipt columns).
int byteLength(const QString &text);
// True when the byte at index (0-based) starts a double-byte character.
// Which bytes are lead bytes depends on everything before them, so the
// bytes are walked from the start: a byte 0x81..0xFE followed by another
// byte is a lead byte and the next one is its trail byte.
bool isLeadByte(const QByteArray &bytes, int index);

} // namespace gbk

// Fits GBK text to a column of ACount bytes: a longer text is cut to ACount
// bytes, one byte fewer when the cut would split a double-byte character
// (the result is then not padded back); a shorter text is padded with
// spaces to ACount bytes.
QByteArray LeftStrEx(const QByteArray &AText, int ACount);
