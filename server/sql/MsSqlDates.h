#pragma once

#include <QDateTime>
#include <QString>

// Date arithmetic with SQL Server's rules on the text dates of the studio
// database ("yyyy-MM-dd", "yyyy-MM-dd hh:mm[:ss[.zzz]]", "hh:mm:ss").
namespace mssql::dates {

struct Parsed {
    QDateTime value;
    bool hasDate = false;
    bool hasTime = false;
};

// Reads the date and time forms SQL Server accepts from text that the
// clients use: yyyy-MM-dd, yyyy/MM/dd, yyyy.MM.dd, yyyyMMdd, each optionally
// followed by a time (hh:mm, hh:mm:ss, hh:mm:ss.zzz, separated by ' ' or 'T'),
// or a time alone (on 1900-01-01, SQL Server's base date).
bool parse(const QString &text, Parsed *out);

// SQL Server's day numbers: 0 is 1900-01-01.
QDateTime fromDayNumber(double days);

// "yyyy-MM-dd hh:mm:ss", or "yyyy-MM-dd" when withTime is false.
QString toText(const QDateTime &value, bool withTime);

// datediff: the number of part boundaries crossed from a to b.
// Returns false for an unknown part.
bool diff(const QString &part, const QDateTime &a, const QDateTime &b, qint64 *result);

// dateadd. Returns false for an unknown part or a result out of range.
bool add(const QString &part, qint64 amount, const QDateTime &value, QDateTime *result);

// datepart (weekday counts Sunday as 1, as SQL Server does by default).
bool part(const QString &part, const QDateTime &value, qint64 *result);

// datename: month and weekday names, the number for the other parts.
bool name(const QString &part, const QDateTime &value, QString *result);

// convert(varchar, datetime, style). Returns false for a style that does not
// apply to dates.
bool format(const QDateTime &value, int style, QString *result);

} // namespace mssql::dates
