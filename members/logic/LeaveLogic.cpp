/*
 * Checks leave dates, records, ends and deletes leaves, and builds the query of the leave list.
 * recordLeave() and endLeave() run their local check first and reach the server only if it passes;
 * a refusal from either stage arrives in the same string. deleteLeave() instead executes an SQL
 * statement directly. Dates are handled as "yyyy-MM-dd" text, whose alphabetical order is also the
 * order in time.
 */
#include "members/logic/LeaveLogic.h"

#include "contract/packets/LeavePacket.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"

namespace leave {

namespace {
const QString kDay = QStringLiteral("yyyy-MM-dd");
} // namespace

// The end day itself is not counted: 1 May to 31 May gives 30, and equal dates give 0.
int leaveDays(const QDate &begin, const QDate &end)
{
    return int(begin.daysTo(end));
}

QString dayLabel(int days)
{
    return QString::number(days) + QStringLiteral("天");
}

// From 10 March this gives 9 April. QDate shortens to the last day of a shorter month before the
// day is taken off.
QDate defaultEnd(const QDate &today)
{
    return today.addMonths(1).addDays(-1);
}

// Only the first ten characters are read, so a time after the date does no harm; an impossible day
// such as 30 February gives empty text.
QString validDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed().left(10), kDay);
    return d.isValid() ? d.toString(kDay) : QString();
}

QString checkRange(const QDate &begin, const QDate &end)
{
    return begin > end ? packets::leaveRangeText() : QString();
}

QString overlapMessage(const QString &otherEnd)
{
    return packets::leaveOverlapText(otherEnd);
}

QString batchFailureLine(const QString &card, const QString &otherEnd)
{
    return card + QStringLiteral("  假到期时间：") + otherEnd + QLatin1Char('\n');
}

// A leave ending today can still be ended. An empty planned end sorts before every date and is
// refused.
QString checkEndable(const QString &plannedEnd, const QDate &today)
{
    return plannedEnd.trimmed().left(10) < today.toString(kDay) ? packets::leaveEndedText() : QString();
}

QString checkEnd(const LeaveEnd &e)
{
    return e.end.toString(kDay) < e.begin.trimmed().left(10) ? packets::leaveEndBeforeStartText() : QString();
}

QString deleteStatement(int id)
{
    return QStringLiteral("delete from Hyqj where ID=") + QString::number(id);
}

// refusal must not be null. When the range check refuses, otherEnd and expiry are left untouched.
Outcome recordLeave(const NewLeave &l, QString *refusal, QString *otherEnd, QString *expiry)
{
    *refusal = checkRange(l.begin, l.end);
    if (!refusal->isEmpty())
        return Outcome::Refused;
    QString other, stored;
    // A named local, so that it lives through the call below; a temporary would be gone before it.
    const Saving saving(QStringLiteral("会员%1请假").arg(l.card));
    const Outcome o = CallServerRefusable(
        [&](TServerMethods1Client &s, QString &r) {
            return s.Update_Hyqj(r, l.card, l.begin.toString(kDay), l.end.toString(kDay), l.remark, l.branch, other, stored);
        },
        packets::kLeaveRefused, refusal);
    // Copied whatever the outcome, because the overlapping end matters precisely when the server
    // refuses.
    if (otherEnd)
        *otherEnd = other;
    if (expiry)
        *expiry = stored;
    return o;
}

Outcome endLeave(const LeaveEnd &e, QString *refusal)
{
    *refusal = checkEnd(e);
    if (!refusal->isEmpty())
        return Outcome::Refused;
    QString expiry;
    // The key holds the leave's id, and its prefix differs from the one in deleteLeave(), so the
    // two actions on one leave have different keys.
    const Saving saving(QStringLiteral("会员销假"), QStringLiteral("leaveend:") + QString::number(e.id));
    return CallServerRefusable(
        [&](TServerMethods1Client &s, QString &r) { return s.Update_Hyxj(r, e.id, e.end.toString(kDay), expiry); },
        packets::kLeaveRefused, refusal);
}

bool deleteLeave(int id)
{
    const Saving saving(QStringLiteral("请假记录删除"), QStringLiteral("leavedelete:") + QString::number(id));
    return Exec_SQL(deleteStatement(id), saving);
}

// Both bounds are inclusive. The join drops leaves whose card has no Member row.
QString listQuery(const QDate &from, const QDate &to, const QString &text)
{
    QString sql = QStringLiteral(
                      "select ID,Hyqj_Hykh,M_Hymc,M_Hylx,M_Lxdh,M_Hjgw,Hyqj_rq,Hyqj_Begin,Hyqj_End,"
                      "DATEDIFF(day,Hyqj_Begin,Hyqj_End) as Hyqj_Ts,hyqj.U_Name,Hyqj_Bz,M_Dqrq from hyqj,Member "
                      " where Hyqj_Hykh=M_Hykh and left(Hyqj_Begin,10)>=")
        + QuotedStr(from.toString(kDay)) + QStringLiteral(" and left(Hyqj_Begin,10)<=") + QuotedStr(to.toString(kDay));
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        const QString like = LikeStr(t);
        // arg() fills every %1 with the same pattern and works on this literal alone, so percent
        // signs in the text already built are not touched.
        sql += QStringLiteral(" and (Hyqj_Hykh like %1 or M_Hymc like %1 or M_Bz like %1 or M_Mcjm like %1 or M_Lxdh like %1)")
                   .arg(like);
    }
    return sql + QStringLiteral(" order by id desc");
}

} // namespace leave
