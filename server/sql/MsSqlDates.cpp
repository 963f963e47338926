/*
 * Turns date and time text into QDateTime values, does SQL Server's date arithmetic on them, and
 * writes them back as text. The intended path starts at parse or fromDayNumber, passes the value
 * through diff, add, part or name, and ends in toText or format. The functions keep no state
 * between calls, apart from constants and compiled patterns. Failure is reported by a false return
 * rather than an exception, and part names are compared in lower case throughout.
 */
#include "server/sql/MsSqlDates.h"

#include <QRegularExpression>

#include <cmath>

namespace mssql::dates {

namespace {

// Day zero for fromDayNumber, and also the date parse gives to a time that stands alone, so both
// must agree on it.
const QDate kBaseDate(1900, 1, 1);

bool parseTime(const QString &text, QTime *time)
{
    // Minutes are required, while seconds and the fraction are optional. A fraction can only
    // follow seconds.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.:](\\d{1,3}))?)?\\s*(am|pm|AM|PM)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    int ms = 0;
    if (!m.captured(4).isEmpty()) {
        QString frac = m.captured(4);
        // The digits are a decimal fraction, not a count of milliseconds, so they are padded on
        // the right: ".5" becomes "500" and ".05" becomes "050", that is 50 ms.
        while (frac.size() < 3)
            frac += QLatin1Char('0');
        ms = frac.toInt();
    }
    const QString ampm = m.captured(5).toLower();
    if (!ampm.isEmpty()) {
        // With am or pm the hour must be on the 12-hour clock, so "13:00 pm" and "0:30 am" are
        // refused. Then 12 am becomes 0, 12 pm stays 12 and 1 pm becomes 13.
        if (h < 1 || h > 12)
            return false;
        if (ampm == QLatin1String("pm") && h != 12)
            h += 12;
        else if (ampm == QLatin1String("am") && h == 12)
            h = 0;
    }
    *time = QTime(h, mi, s, ms);
    // The pattern checks only the number of digits; a time such as 25:70 matches it and is turned
    // down here.
    return time->isValid();
}

int weekdaySundayFirst(const QDate &d)
{
    // The remainder moves Sunday to the front: Sunday 7 gives 1, Monday 1 gives 2, Saturday 6
    // gives 7.
    return d.dayOfWeek() % 7 + 1; // Qt: Monday 1 .. Sunday 7
}

QString normPart(const QString &part)
{
    // Only letter case is levelled. Abbreviations such as "yy" or "mi" are not resolved here; the
    // emitter's canonicalDatePart does that before the SQL is written, so a direct caller must
    // pass the full name.
    return part.toLower();
}

} // namespace

bool parse(const QString &input, Parsed *out)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    // The back-reference \2 demands the same separator twice: 2024-1-5 matches, 2024-01/05 does
    // not.
    static const QRegularExpression dateRe(
        QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})(?:(?:\\s+|T)(.+))?$"));
    static const QRegularExpression compactRe(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:\\s+(.+))?$"));
    QDate date;
    QString rest;
    auto m = dateRe.match(text);
    if (m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        rest = m.captured(5);
    } else if ((m = compactRe.match(text)).hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        rest = m.captured(4);
    } else {
        // Neither date form matched, so the whole text has to be a time.
        QTime t;
        if (!parseTime(text, &t))
            return false;
        out->value = QDateTime(kBaseDate, t);
        out->hasDate = false;
        out->hasTime = true;
        return true;
    }
    // Eight digits or a well-formed date can still name no real day, such as 2024-02-30. *out is
    // written only on success, so it keeps its old content here.
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (!rest.isEmpty() && !parseTime(rest.trimmed(), &time))
        return false;
    out->value = QDateTime(date, time);
    out->hasDate = true;
    // A bare date and the same date with 00:00 give equal values; this flag is what tells them
    // apart.
    out->hasTime = !rest.isEmpty();
    return true;
}

QDateTime fromDayNumber(double days)
{
    // Rounding down, not towards zero, keeps the time of day positive before 1900: -0.25 splits
    // into day -1 and 0.75, which is 1899-12-31 18:00.
    const double whole = std::floor(days);
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    return QDateTime(kBaseDate.addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

QString toText(const QDateTime &value, bool withTime)
{
    // Milliseconds are dropped, not rounded.
    return value.toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
}

bool diff(const QString &partName, const QDateTime &a, const QDateTime &b, qint64 *result)
{
    const QString p = normPart(partName);
    const QDate da = a.date(), db = b.date();
    // Negative when b is the earlier date, and the sign carries through to the results built on
    // it. The finer units start from this count and add the clock fields: from 23:59 to 00:01 the
    // next day is 24 + 0 - 23 = 1 hour, and 1 * 60 + 1 - 59 = 2 minutes. Units smaller than the
    // part asked for are ignored.
    const qint64 days = da.daysTo(db);
    const QTime ta = a.time(), tb = b.time();
    if (p == QLatin1String("year"))
        *result = db.year() - da.year();
    else if (p == QLatin1String("quarter"))
        *result = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
    else if (p == QLatin1String("month"))
        *result = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
    else if (p == QLatin1String("day") || p == QLatin1String("dayofyear") || p == QLatin1String("weekday"))
        *result = days;
    else if (p == QLatin1String("week")) {
        // Weeks begin on Sunday: count the Sundays crossed.
        const QDate wa = da.addDays(-(weekdaySundayFirst(da) - 1));
        // Both dates are moved back to their Sunday, so the distance is a multiple of 7 and
        // divides exactly in either direction. Saturday 2024-01-06 goes to 2023-12-31 and Sunday
        // 2024-01-07 stays, which makes one week.
        const QDate wb = db.addDays(-(weekdaySundayFirst(db) - 1));
        *result = wa.daysTo(wb) / 7;
    } else if (p == QLatin1String("hour"))
        *result = days * 24 + tb.hour() - ta.hour();
    else if (p == QLatin1String("minute"))
        *result = (days * 24 + tb.hour() - ta.hour()) * 60 + tb.minute() - ta.minute();
    else if (p == QLatin1String("second"))
        *result = ((days * 24 + tb.hour() - ta.hour()) * 60 + tb.minute() - ta.minute()) * 60 + tb.second() - ta.second();
    else if (p == QLatin1String("millisecond"))
        *result = (((days * 24 + tb.hour() - ta.hour()) * 60 + tb.minute() - ta.minute()) * 60 + tb.second() - ta.second())
                      * 1000
                  + tb.msec() - ta.msec();
    else
        return false;
    return true;
}

bool add(const QString &partName, qint64 n, const QDateTime &value, QDateTime *result)
{
    const QString p = normPart(partName);
    if (std::llabs(n) > 10000000000LL)
        return false;
    // Qt's month and year steps fall back to the last day of a shorter month: 2024-01-31 plus one
    // month is 2024-02-29.
    QDateTime r;
    if (p == QLatin1String("year"))
        r = value.addYears(int(n));
    else if (p == QLatin1String("quarter"))
        r = value.addMonths(int(n * 3));
    else if (p == QLatin1String("month"))
        r = value.addMonths(int(n));
    else if (p == QLatin1String("day") || p == QLatin1String("dayofyear") || p == QLatin1String("weekday"))
        r = value.addDays(n);
    else if (p == QLatin1String("week"))
        r = value.addDays(n * 7);
    else if (p == QLatin1String("hour"))
        r = value.addSecs(n * 3600);
    else if (p == QLatin1String("minute"))
        r = value.addSecs(n * 60);
    else if (p == QLatin1String("second"))
        r = value.addSecs(n);
    else if (p == QLatin1String("millisecond"))
        r = value.addMSecs(n);
    else
        return false;
    // *result is left alone unless the sum is a valid date in the years 1 to 9999, which
    // four-digit text can hold.
    if (!r.isValid() || r.date().year() < 1 || r.date().year() > 9999)
        return false;
    *result = r;
    return true;
}

bool part(const QString &partName, const QDateTime &value, qint64 *result)
{
    // Unlike in diff and add, day, dayofyear and weekday have separate meanings here.
    const QString p = normPart(partName);
    const QDate d = value.date();
    const QTime t = value.time();
    if (p == QLatin1String("year"))
        *result = d.year();
    else if (p == QLatin1String("quarter"))
        *result = (d.month() - 1) / 3 + 1;
    else if (p == QLatin1String("month"))
        *result = d.month();
    else if (p == QLatin1String("dayofyear"))
        *result = d.dayOfYear();
    else if (p == QLatin1String("day"))
        *result = d.day();
    else if (p == QLatin1String("week")) {
        // Week 1 holds 1 January; weeks begin on Sunday.
        const QDate jan1(d.year(), 1, 1);
        *result = (d.dayOfYear() - 1 + weekdaySundayFirst(jan1) - 1) / 7 + 1;
    } else if (p == QLatin1String("weekday"))
        *result = weekdaySundayFirst(d);
    else if (p == QLatin1String("hour"))
        *result = t.hour();
    else if (p == QLatin1String("minute"))
        *result = t.minute();
    else if (p == QLatin1String("second"))
        *result = t.second();
    else if (p == QLatin1String("millisecond"))
        *result = t.msec();
    else
        return false;
    return true;
}

bool name(const QString &partName, const QDateTime &value, QString *result)
{
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char *const weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const QString p = normPart(partName);
    if (p == QLatin1String("month")) {
        *result = QString::fromLatin1(months[value.date().month() - 1]);
        return true;
    }
    if (p == QLatin1String("weekday")) {
        *result = QString::fromLatin1(weekdays[weekdaySundayFirst(value.date()) - 1]);
        return true;
    }
    qint64 n = 0;
    // Parts without a name are answered as digits, and an unknown part fails through this call.
    if (!part(p, value, &n))
        return false;
    *result = QString::number(n);
    return true;
}

bool format(const QDateTime &v, int style, QString *result)
{
    static const char *const shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = v.date();
    const QTime t = v.time();
    // Adding 100 to a style asks for the four-digit year: for 5 January 2024, style 1 gives
    // 01/05/24 and style 101 gives 01/05/2024.
    const bool century = style >= 100;
    const QString yy = century ? QStringLiteral("yyyy") : QStringLiteral("yy");
    QString pattern;
    switch (style % 100) {
    case 0: {
        // The remainder 0 also catches 200, 300 and so on, which are refused. Styles 0 and 100
        // both write a four-digit year.
        if (century && style != 100)
            return false;
        // mon dd yyyy hh:miAM
        const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        *result = QStringLiteral("%1 %2 %3 %4:%5%6")
                      .arg(QString::fromLatin1(shortMonths[d.month() - 1]))
                      .arg(d.day(), 2)
                      .arg(d.year())
                      .arg(h12, 2)
                      .arg(t.minute(), 2, 10, QLatin1Char('0'))
                      .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
        return true;
    }
    case 1: pattern = QStringLiteral("MM/dd/") + yy; break;
    case 2: pattern = yy + QStringLiteral(".MM.dd"); break;
    case 3: pattern = QStringLiteral("dd/MM/") + yy; break;
    case 4: pattern = QStringLiteral("dd.MM.") + yy; break;
    case 5: pattern = QStringLiteral("dd-MM-") + yy; break;
    case 8:
    case 24: pattern = QStringLiteral("HH:mm:ss"); break;
    case 10: pattern = QStringLiteral("MM-dd-") + yy; break;
    case 11: pattern = yy + QStringLiteral("/MM/dd"); break;
    case 12: pattern = yy + QStringLiteral("MMdd"); break;
    case 20:
        // Both styles write four year digits, so yy is not used.
        if (style != 20 && style != 120)
            return false;
        pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        break;
    case 21:
    case 25:
        // Style 25 is taken without a counterpart at 125.
        if (style != 21 && style != 121 && style != 25)
            return false;
        pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
        break;
    case 23:
        if (style != 23)
            return false;
        pattern = QStringLiteral("yyyy-MM-dd");
        break;
    case 26:
        if (style != 126)
            return false;
        // The fraction is written only when it is not zero.
        pattern = t.msec() ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
        break;
    default:
        return false;
    }
    if (style == 108 || style == 124) // hh:mm:ss has no century form beyond 108
        pattern = QStringLiteral("HH:mm:ss");
    if (style == 124)
        return false;
    *result = v.toString(pattern);
    return true;
}

} // namespace mssql::dates
