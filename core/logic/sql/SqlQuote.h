#pragma once
// The one way a value goes into SQL text: as a literal with every single
// quote doubled, so that typed input can never change the statement.

#include <QString>

// 'value' with quotes doubled: QuotedStr("O'Neil") == "'O''Neil'".
inline QString QuotedStr(const QString &value)
{
    QString s = value;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// A LIKE pattern that finds `value` anywhere: '%value%'.
inline QString LikeStr(const QString &value)
{
    return QuotedStr(QLatin1Char('%') + value + QLatin1Char('%'));
}

// A number in SQL text, always with '.' as the decimal point.
inline QString SqlNumber(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals);
}
inline QString SqlNumber(int value)
{
    return QString::number(value);
}
