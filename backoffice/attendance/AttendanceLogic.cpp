/*
 * Judges punches from times of day given as text and limits given in minutes. currentPeriod finds
 * the period and the direction a time belongs to; judgeSignIn and judgeSignOut compare a time with
 * the period's set time. Both turn the distance into signed minutes, positive when at fault, and
 * share judge for the status.
 */
#include "backoffice/attendance/AttendanceLogic.h"

#include <QTime>
#include <cstdlib>

namespace attendance {

namespace {

bool holds(const QString &from, const QString &to, const QString &t)
{
    return from <= t && to >= t;
}

// m > 0 is past the limit; the thresholds decide between a plain and a
// lesser fault, and absence.
Punch judge(int m, int faultFrom, int absentFrom, const QString &fault)
{
    Punch p;
    // Absence is tested before the fault: with limits 5 and 30, 3 minutes stay 正常 but are still
    // reported, 5 give the fault and 30 give 旷工.
    if (m <= 0)
        p.status = QStringLiteral("正常");
    else if (m >= absentFrom)
        p.status = QStringLiteral("旷工");
    else if (m >= faultFrom)
        p.status = fault;
    else
        p.status = QStringLiteral("正常");
    p.minutes = m < 0 ? 0 : m;
    return p;
}

} // namespace

Current currentPeriod(const QVector<Period> &periods, const QString &timeOfDay)
{
    for (int i = 0; i < periods.size(); ++i)
        if (holds(periods[i].signInFrom, periods[i].signInTo, timeOfDay))
            return {Mode::SignIn, i};
    for (int i = 0; i < periods.size(); ++i)
        if (holds(periods[i].signOutFrom, periods[i].signOutTo, timeOfDay))
            return {Mode::SignOut, i};
    return {};
}

int wholeMinutesBetween(const QString &a, const QString &b)
{
    const QTime ta = QTime::fromString(a, QStringLiteral("hh:mm:ss"));
    const QTime tb = QTime::fromString(b, QStringLiteral("hh:mm:ss"));
    // An unreadable time counts as no distance, so the punch is judged 正常.
    if (!ta.isValid() || !tb.isValid())
        return 0;
    // The division drops the seconds: 08:00:00 to 08:05:59 is 5.
    return std::abs(ta.msecsTo(tb)) / 60000;
}

Punch judgeSignIn(const QString &on, const QString &timeOfDay, const Rules &rules)
{
    const int whole = wholeMinutesBetween(on, timeOfDay);
    const int m = on < timeOfDay ? whole : -whole;
    return judge(m, rules.lateFrom, rules.absentIn, QStringLiteral("迟到"));
}

Punch judgeSignOut(const QString &off, const QString &timeOfDay, const Rules &rules)
{
    const int whole = wholeMinutesBetween(off, timeOfDay);
    const int m = off > timeOfDay ? whole : -whole;
    return judge(m, rules.earlyFrom, rules.absentOut, QStringLiteral("早退"));
}

QString punchPrompt(const QString &status)
{
    return QStringLiteral("提示信息：登记完成，考勤状态为%1！").arg(status);
}

} // namespace attendance
