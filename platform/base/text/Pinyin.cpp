/*
 * Turns Chinese text into pinyin initials by direct lookup in a flat table with a fixed number of
 * slots per code point. GetStrPYIndex splits a text into characters and hands those beyond ASCII
 * to GetPYIndex, which checks the range before initialsOf indexes the table.
 */
#include "platform/base/text/Pinyin.h"

#include "platform/base/text/PinyinTable.h"

#include <QStringView>

namespace {

// The first code point of a text (a surrogate pair counts as one).
char32_t firstCodePoint(QStringView s)
{
    const QChar c = s.front();
    if (c.isHighSurrogate() && s.size() > 1 && s.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, s.at(1));
    return c.unicode();
}

QString initialsOf(char32_t cp, bool onlyOne)
{
    // cp must already lie within the table's range. U+4E01 is the second entry: (0x4E01 - 0x4E00)
    // * 3 gives offset 3.
    const char *entry = PinyinInitialsTable + (cp - PinyinTableFirst) * PinyinTableSlots;
    QString out;
    const int wanted = onlyOne ? 1 : PinyinTableSlots;
    // A space ends an entry early, so fewer letters than wanted may come back.
    for (int i = 0; i < wanted && entry[i] != ' '; ++i)
        out += QLatin1Char(entry[i]);
    return out;
}

} // namespace

QString GetPYIndex(const QString &OneWord, bool OnlyOne)
{
    if (OneWord.isEmpty())
        return QString();
    const char32_t cp = firstCodePoint(OneWord);
    if (cp < PinyinTableFirst || cp > PinyinTableLast)
        return OneWord;
    return initialsOf(cp, OnlyOne);
}

QString GetStrPYIndex(const QString &Str)
{
    QString out;
    out.reserve(Str.size());
    for (qsizetype i = 0; i < Str.size();) {
        const QChar c = Str.at(i);
        if (c.unicode() <= 127) {
            out += c;
            ++i;
            continue;
        }
        // A supplementary character (e.g. an extension-block ideograph)
        // travels as its whole surrogate pair.
        const qsizetype len = (c.isHighSurrogate() && i + 1 < Str.size() && Str.at(i + 1).isLowSurrogate()) ? 2 : 1;
        out += GetPYIndex(Str.mid(i, len), true);
        i += len;
    }
    return out;
}
