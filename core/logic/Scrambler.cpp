/*
 * Scrambles text as a chain: each output byte comes from the byte before it, one character and one
 * key byte, starting from a random byte. UncrypStr undoes each step from two neighbouring bytes,
 * so both directions must use the same key position for a character.
 */
#include "core/logic/Scrambler.h"

#include <QList>
#include <QRandomGenerator>

namespace {

// keyCode takes the index modulo the key's length, so an empty key must be replaced before either
// direction starts.
QString effectiveKey(const QString &key)
{
    return key.isEmpty() ? QString::fromLatin1(ScramblerDefaultKey) : key;
}

// Key characters are ASCII; only the low byte of anything else is used, so
// that every scrambled character stays one byte (two digits).
int keyCode(const QString &key, qsizetype i)
{
    return key.at(i % key.size()).unicode() & 0xFF;
}

void appendHex(QString &out, int value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += QLatin1Char(digits[(value >> 4) & 0xF]);
    out += QLatin1Char(digits[value & 0xF]);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString EncrypStr(const QString &Src, const QString &Key)
{
    const QString key = effectiveKey(Key);
    int a = int(QRandomGenerator::global()->bounded(256));
    QString out;
    out.reserve(2 + 2 * Src.size());
    appendHex(out, a);
    for (qsizetype i = 0; i < Src.size(); ++i) {
        // With a = 200, character 100 and key byte 5: 300 % 255 = 45, 45 ^ 5 = 40, written as
        // "28". The 40 is then the a of the next character.
        a = ((a + Src.at(i).unicode()) % 255) ^ keyCode(key, i);
        appendHex(out, a);
    }
    return out;
}

QString UncrypStr(const QString &Src, const QString &Key)
{
    if (Src.isEmpty() || Src.size() % 2 != 0)
        return QString();
    QList<int> bytes;
    bytes.reserve(Src.size() / 2);
    for (qsizetype i = 0; i < Src.size(); i += 2) {
        const int hi = hexDigit(Src.at(i));
        const int lo = hexDigit(Src.at(i + 1));
        if (hi < 0 || lo < 0)
            return QString();
        bytes.append(hi * 16 + lo);
    }
    const QString key = effectiveKey(Key);
    int a = bytes.at(0);
    QString out;
    out.reserve(bytes.size() - 1);
    for (qsizetype i = 1; i < bytes.size(); ++i) {
        const int c = bytes.at(i);
        // The same example backwards: 40 ^ 5 = 45 is below 200, so 45 - 200 + 255 = 100.
        const int t = c ^ keyCode(key, i - 1);
        out += QChar(char16_t(a < t ? t - a : t - a + 255));
        a = c;
    }
    return out;
}
