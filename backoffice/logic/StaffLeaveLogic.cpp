/*
 * Works out leave lengths in half days, and builds the checks and SQL for entering, ending and
 * listing leaves in Kq_Ygqj. Nothing is stored between calls and no statement is run here.
 * insertSql and endSql take the number of days as given, so it has to be worked out beforehand, as
 * Get_Qjts does. Moments are compared as text both here and in the SQL, which works only because
 * momentText writes the year first and pads each part to a fixed width.
 */
#include "backoffice/logic/StaffLeaveLogic.h"

#include "core/logic/sql/SqlQuote.h"

#include <cstdlib>

namespace staffleave {

namespace {
const QString kMomentForm = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kDayForm = QStringLiteral("yyyy-MM-dd");

// Whole minutes between two times of day, as a distance.
qint64 minutesApart(const QTime &a, const QTime &b)
{
    // The distance does not wrap past midnight: 22:00 and 06:00 are 960 minutes apart, not 480.
    // Seconds left over are cut off.
    return std::llabs(qint64(a.msecsTo(b))) / 60000;
}

QString staffSearch(const QString &text)
{
    // The one pattern fills all three places, since a single arg call replaces each %1.
    const QString like = LikeStr(text);
    return QStringLiteral("select Personnel_Mc from Personnel where Personnel_Mc like %1 or Personnel_Mcjm like %1 "
                          "or Personnel_Lxdh like %1")
        .arg(like);
}
} // namespace

double Get_Qjts(const QDateTime &start, const QDateTime &end, int gzr)
{
    // Half a working day in minutes, with an odd minute dropped. For gzr 480 it is 240: on one
    // date 240 minutes give 0.5 and 241 give 1. Equal start and end still count as 0.5.
    const int half = gzr / 2;
    if (start.date() == end.date()) {
        const qint64 m = std::llabs(start.msecsTo(end)) / 60000;
        return m > half ? 1 : 0.5;
    }
    // Full 24-hour spans are counted first, then the gap between the two clock times decides the
    // rest. With gzr 480, 09:00 to 13:00 two days later gives d = 2 and f = 240, so 2.5 days;
    // ending at 14:00 gives f = 300 and 3 days.
    const qint64 d = std::llabs(start.msecsTo(end)) / 86400000;
    const qint64 f = minutesApart(start.time(), end.time());
    if (f == 0)
        return double(d);
    return f > half ? double(d + 1) : double(d) + 0.5;
}

QString daysText(double days)
{
    // QString::number ignores the locale, so the decimal sign is a point, as the statements need
    // where this text goes in unquoted.
    return QString::number(days, 'g', 12);
}

QString momentText(const QDateTime &t)
{
    return t.toString(kMomentForm);
}

QString dayMinutesSql()
{
    return QStringLiteral("select Gzr from Kq_Setup");
}

QString leaveTypesSql()
{
    return QStringLiteral("select Qjlx from Kq_Qjlx");
}

QString overlapSql(const QString &name, const QString &chainId, const QString &start, const QString &end, int excludeId)
{
    // The new end is compared with the stored start and the new start with the stored end. A leave
    // from 09:00 to 12:00 does not collide with one starting at 12:00, because its end is not
    // greater than that start.
    QString sql = QStringLiteral("select ID, Ygqj_ksrq, Ygqj_jsrq from Kq_Ygqj where Ygqj_Ygmc=%1 and Chain_ID=%2 "
                                 "and Ygqj_ksrq<%3 and Ygqj_jsrq>%4")
                      .arg(QuotedStr(name), QuotedStr(chainId), QuotedStr(end), QuotedStr(start));
    // A negative id, the default, excludes nothing.
    if (excludeId >= 0)
        sql += QStringLiteral(" and ID<>%1").arg(SqlNumber(excludeId));
    // Puts the colliding leave that ends last in the first row.
    return sql + QStringLiteral(" order by Ygqj_jsrq desc");
}

QString overlapMessage(const QString &otherEnd)
{
    return QStringLiteral("该员工的假期还没有完成，在假期内不能重复请假。\r该员工请假到期时间为：") + otherEnd;
}

EntryCheck checkEntry(const LeaveEntry &e)
{
    if (e.name.isEmpty())
        return {QStringLiteral("请选择要请假的员工！"), 0};
    // Equal moments pass; only an end before the start is refused.
    if (e.end < e.start)
        return {QStringLiteral("开始时间不能大于结束时间！"), 1};
    if (e.type.isEmpty())
        return {QStringLiteral("请选择请假类型！"), 2};
    return {};
}

QString insertSql(const LeaveEntry &e, double days, const QDateTime &now, const QString &operatorName,
                  const QString &chainId)
{
    return QStringLiteral("insert into Kq_Ygqj (Ygqj_Ygmc, Ygqj_Lxdh, Ygqj_rq, Ygqj_ksrq, Ygqj_jsrq, Ygqj_Ts, Ygqj_lx, "
                          "Ygqj_yy, U_Name, Chain_ID) values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
        .arg(QuotedStr(e.name), QuotedStr(e.phone), QuotedStr(momentText(now)), QuotedStr(momentText(e.start)),
             QuotedStr(momentText(e.end)), daysText(days), QuotedStr(e.type), QuotedStr(e.reason), QuotedStr(operatorName))
        .arg(QuotedStr(chainId));
}

QString checkEnd(const QString &start, const QDateTime &newEnd)
{
    // The start must already be in momentText form, or the text comparison would not follow time.
    // An end equal to the start is accepted.
    if (momentText(newEnd) < start)
        return QStringLiteral("销假时间不能小于开始时间，请重新输入！");
    return QString();
}

QString endSql(int id, const QDateTime &newEnd, double days)
{
    // End and day count change in one statement, so the row does not keep the old length beside
    // the new end.
    return QStringLiteral("update Kq_Ygqj set Ygqj_jsrq=%1, Ygqj_Ts=%2 where ID=%3")
        .arg(QuotedStr(momentText(newEnd)), daysText(days), SqlNumber(id));
}

bool hasEnded(const QString &end, const QDateTime &now)
{
    // A leave ending in the same second as now does not yet count as ended.
    return end < momentText(now);
}

QString endedMessage()
{
    return QStringLiteral("该员工假期已经结束，不能销假！");
}

QString listSql(const QDate &from, const QDate &to, const QString &search)
{
    // The upper bound is the day after `to`, exclusive, so a leave starting at 23:59 on the last
    // day is still listed.
    QString sql = QStringLiteral("select * from Kq_Ygqj where Ygqj_ksrq>=%1 and Ygqj_ksrq<%2")
                      .arg(QuotedStr(from.toString(kDayForm)), QuotedStr(to.addDays(1).toString(kDayForm)));
    const QString text = search.trimmed();
    // The search runs on Personnel and returns names, which is how leave rows are tied to staff.
    // Blank text adds no condition.
    if (!text.isEmpty())
        sql += QStringLiteral(" and Ygqj_Ygmc in (%1)").arg(staffSearch(text));
    return sql;
}

QString pickerSql(const QString &chainName)
{
    return QStringLiteral("select Personnel_Mc, Personnel_Zw, Personnel_Lxdh, Personnel_Lxdz, Personnel_Zt, Personnel_Bz, "
                          "Personnel_Mcjm from Personnel where Personnel_Zt=0 and Chain_Name=%1")
        .arg(QuotedStr(chainName));
}

} // namespace staffleave
