#include "contract/Rules.h"

namespace rules {

QStringList weekdayNames(const QString &flags)
{
    static const char *const names[] = {"一", "二", "三", "四", "五", "六", "日"};
    QStringList out;
    for (int i = 0; i < 7 && i < flags.size(); ++i)
        if (flags.at(i) == QLatin1Char('1'))
            out << QString::fromUtf8(names[i]);
    return out;
}

QString safeFileStem(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String(".") || t.contains(QLatin1String("..")))
        return QString();
    for (const QChar c : t) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return QString();
    }
    return t;
}

} // namespace rules
