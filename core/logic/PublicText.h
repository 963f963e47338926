#pragma once
// Conversions of texts that the member, staff, front-desk and receipt
// screens share. No widgets: the server may use them as well.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A text that is not a date or time in the program's own form.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Reads "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss" (one-digit month, day and
// time fields and a time without seconds are read too), whatever the
// machine's settings. A missing time is midnight. Any other text raises
// EConvertError.
QDateTime ChangeDateTime(const QString &sTime);

// The lines of a multi-line setting (payment methods, units, job titles),
// split at CR LF, LF or CR. A final line break ends the last line and adds
// no empty line; empty lines inside are kept.
QStringList TextLines(const QString &text);

// The long-absence notice: "离上次来访已经超过" + days + "天！" when the
// date in the first ten characters of lastVisit lies at least thresholdDays
// whole days before today, else empty. An empty or unreadable date gives
// an empty text.
QString LftxNotice(const QString &lastVisit, int thresholdDays, const QDate &today);

// A discount rate as a desk says it: 0.9 "9折", 0.85 "8.5折", 0.885
// "8.85折", 1 (or more) "无折扣". The rate is kept to four decimals.
QString DiscountText(double rate);
